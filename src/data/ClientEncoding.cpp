#include "ClientEncoding.h"

#include "EncodingError.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tarvo {

namespace {

// The server's encoding names and the names Qt's converters (ICU) know them by.
struct KnownEncoding {
  const char* server;
  const char* converter;
};
constexpr KnownEncoding kKnown[] = {{"LATIN1", "ISO-8859-1"},
                                    {"LATIN2", "ISO-8859-2"},
                                    {"LATIN3", "ISO-8859-3"},
                                    {"LATIN4", "ISO-8859-4"},
                                    {"LATIN5", "ISO-8859-9"},
                                    {"LATIN6", "ISO-8859-10"},
                                    {"LATIN7", "ISO-8859-13"},
                                    {"LATIN8", "ISO-8859-14"},
                                    {"LATIN9", "ISO-8859-15"},
                                    {"LATIN10", "ISO-8859-16"},
                                    {"ISO_8859_5", "ISO-8859-5"},
                                    {"ISO_8859_6", "ISO-8859-6"},
                                    {"ISO_8859_7", "ISO-8859-7"},
                                    {"ISO_8859_8", "ISO-8859-8"},
                                    {"WIN1250", "windows-1250"},
                                    {"WIN1251", "windows-1251"},
                                    {"WIN1252", "windows-1252"},
                                    {"WIN1253", "windows-1253"},
                                    {"WIN1254", "windows-1254"},
                                    {"WIN1255", "windows-1255"},
                                    {"WIN1256", "windows-1256"},
                                    {"WIN1257", "windows-1257"},
                                    {"WIN1258", "windows-1258"},
                                    {"WIN866", "IBM866"},
                                    {"WIN874", "windows-874"},
                                    {"KOI8R", "KOI8-R"},
                                    {"KOI8U", "KOI8-U"},
                                    {"EUC_JP", "EUC-JP"},
                                    {"SJIS", "Shift_JIS"},
                                    {"EUC_KR", "EUC-KR"},
                                    {"UHC", "windows-949"},
                                    {"EUC_CN", "GB2312"},
                                    {"GBK", "GBK"},
                                    {"GB18030", "GB18030"},
                                    {"BIG5", "Big5"}};

[[noreturn]] void unsupported(const QString& name) {
  throw EncodingError(QStringLiteral("A codificação de caracteres da conexão (%1) não é suportada pela "
                                     "biblioteca; use UTF8 ou LATIN1, por exemplo.")
                          .arg(name.isEmpty() ? QStringLiteral("desconhecida") : name)
                          .toStdString());
}

}

ClientEncoding::ClientEncoding() : serverName_(QStringLiteral("UTF8")) {}
ClientEncoding::~ClientEncoding() = default;
ClientEncoding::ClientEncoding(ClientEncoding&&) noexcept = default;
ClientEncoding& ClientEncoding::operator=(ClientEncoding&&) noexcept = default;

ClientEncoding ClientEncoding::of(PGconn* conn) {
  const char* name = conn ? PQparameterStatus(conn, "client_encoding") : nullptr;
  // Before the server has said anything there is nothing to read or write yet.
  if (!name) return ClientEncoding();
  if (std::strcmp(name, "UTF8") == 0) return ClientEncoding();
  return named(QString::fromLatin1(name));
}

ClientEncoding ClientEncoding::named(const QString& serverName) {
  const QString upper = serverName.trimmed().toUpper();
  if (upper == u"UTF8" || upper == u"UNICODE") return ClientEncoding();
  for (const KnownEncoding& known : kKnown) {
    if (upper != QLatin1String(known.server)) continue;
    ClientEncoding e;
    e.serverName_ = upper;
    e.converterName_ = known.converter;
    e.decoder_ = std::make_unique<QStringDecoder>(known.converter, QStringConverter::Flag::Stateless);
    if (!e.decoder_->isValid()) unsupported(upper);
    return e;
  }
  unsupported(upper);
}

QByteArray ClientEncoding::encode(const QString& text) const {
  if (isUtf8()) return text.toUtf8();
  QStringEncoder encoder(converterName_.constData());  // fresh, so hasError() is this text's
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError())
    throw EncodingError(QStringLiteral("O texto a enviar ao servidor tem caracteres que a codificação da "
                                       "conexão (%1) não representa.")
                            .arg(serverName_)
                            .toStdString());
  return bytes;
}

QString ClientEncoding::decodeOther(const char* bytes, qsizetype length) const {
  return decoder_->decode(QByteArrayView(bytes, length));
}

}
