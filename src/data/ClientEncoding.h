#pragma once
#include <QByteArray>
#include <QString>
#include <libpq-fe.h>
#include <cstring>
#include <memory>

class QStringDecoder;

namespace tarvo {

// The character encoding a connection's client side speaks. A host's connection may use
// any (it is the host's to set, never ours): texts sent are encoded in it and texts read
// are decoded from it. UTF8 takes a direct path.
class ClientEncoding {
public:
  ClientEncoding();  // UTF8
  ~ClientEncoding();
  ClientEncoding(ClientEncoding&&) noexcept;
  ClientEncoding& operator=(ClientEncoding&&) noexcept;

  // The connection's client_encoding as the server last reported it. An encoding the
  // library cannot convert (SQL_ASCII: bytes of unknown meaning) raises DataLayerError.
  static ClientEncoding of(PGconn* conn);
  // The same from the server's name ("UTF8", "LATIN1", "WIN1252", ...).
  static ClientEncoding named(const QString& serverName);

  const QString& serverName() const { return serverName_; }
  bool isUtf8() const { return !decoder_; }

  // DataLayerError when a character has no place in the encoding (nothing is replaced).
  QByteArray encode(const QString& text) const;
  QString decode(const char* bytes, qsizetype length) const {
    return isUtf8() ? QString::fromUtf8(bytes, length) : decodeOther(bytes, length);
  }
  QString decode(const char* text) const { return decode(text, qsizetype(std::strlen(text))); }

private:
  QString decodeOther(const char* bytes, qsizetype length) const;

  QString serverName_;
  QByteArray converterName_;
  std::unique_ptr<QStringDecoder> decoder_;  // null for UTF8
};

}
