#include "SecretMask.h"

#include "DialectAdapter.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>

namespace tarvo {

namespace {

// "password = value", "sslpassword=...", "PGPASSWORD=..." and the like: a quoted value
// (backslash escapes, unterminated up to the end) or a plain one up to a blank or "&".
const QRegularExpression& keywordValue() {
  static const QRegularExpression re(
      QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|\"(?:[^\"\\\\]|\\\\.)*\"?|[^\\s&]+)"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// scheme://user:password@host. The password runs to the last "@" of its line: libpq takes
// blanks and "/" in it as they come, and a malformed URI may hold more than one "@".
const QRegularExpression& uriPassword() {
  static const QRegularExpression re(QStringLiteral("([a-z][a-z0-9+.-]*://[^\\s:/@?#]*:)([^\\n]*)@"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// An ODBC connection string's PWD=...: a value in braces ("}}" inside, unterminated up to the
// end) or a plain one up to the next ";".
const QRegularExpression& odbcPassword() {
  static const QRegularExpression re(QStringLiteral("((?:^|[;\\s])pwd\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

QString replaced(const QString& text, const QRegularExpression& re) {
  QString out;
  qsizetype at = 0;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(at, m.capturedStart(2) - at);
    out += SecretMask::mask();
    at = m.capturedEnd(2);
  }
  return at == 0 ? text : out + text.mid(at);
}

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A short secret would mask pieces of ordinary words: it is masked only standing alone.
QString withoutSecret(const QString& text, const QString& secret) {
  if (secret.isEmpty()) return text;
  const bool alone = secret.size() < 4;
  QString out;
  qsizetype at = 0, from = 0;
  while (true) {
    const qsizetype i = text.indexOf(secret, from);
    if (i < 0) break;
    const qsizetype end = i + secret.size();
    if (alone && ((i > 0 && wordChar(text[i - 1])) || (end < text.size() && wordChar(text[end])))) {
      from = i + 1;
      continue;
    }
    out += QStringView(text).mid(at, i - at);
    out += SecretMask::mask();
    at = from = end;
  }
  return at == 0 ? text : out + text.mid(at);
}

// A conninfo value as libpq reads it: quoted with backslash escapes, or up to a blank.
QString conninfoValue(const QString& text, qsizetype from) {
  QString value;
  if (from < text.size() && text[from] == u'\'') {
    for (qsizetype i = from + 1; i < text.size() && text[i] != u'\''; ++i) {
      if (text[i] == u'\\' && i + 1 < text.size()) ++i;
      value += text[i];
    }
    return value;
  }
  for (qsizetype i = from; i < text.size() && !text[i].isSpace(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return value;
}

void addWithDecoded(QStringList& out, const QString& raw) {
  if (raw.isEmpty()) return;
  out << raw;
  const QString decoded = QUrl::fromPercentEncoding(raw.toUtf8());
  if (decoded != raw) out << decoded;
}

}

QString SecretMask::masked(const QString& text) {
  QString out = replaced(replaced(replaced(text, uriPassword()), keywordValue()), odbcPassword());
  if (out.contains(QLatin1String("identified"), Qt::CaseInsensitive)) out = DialectAdapter::maskSecrets(out);
  return out;
}

QString SecretMask::masked(const QString& text, const QStringList& secrets) {
  QString out = text;
  // The longest first: a secret that holds another is masked whole.
  QStringList sorted = secrets;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& s : sorted) out = withoutSecret(out, s);
  return masked(out);
}

QStringList SecretMask::secretsOf(const QString& conninfo) {
  QStringList out;
  const QString text = conninfo.trimmed();
  static const QRegularExpression scheme(QStringLiteral("^postgres(ql)?://"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (const auto m = scheme.match(text); m.hasMatch()) {
    const QString rest = text.mid(m.capturedEnd());
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
      const QString userInfo = rest.left(at);
      const qsizetype colon = userInfo.indexOf(u':');
      if (colon >= 0) addWithDecoded(out, userInfo.mid(colon + 1));
    } else {
      // "user:secret" without its "@": libpq reads host and port, the writer meant a password.
      static const QRegularExpression hostPort(QStringLiteral("^[^:/?]*:([^/?]*)"));
      const QString port = hostPort.match(rest).captured(1);
      if (!port.isEmpty() && std::any_of(port.begin(), port.end(), [](QChar c) { return !c.isDigit(); }))
        addWithDecoded(out, port);
    }
    static const QRegularExpression query(QStringLiteral("[?&](?:ssl)?password=([^&#\\s]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = query.globalMatch(text); it.hasNext();) addWithDecoded(out, it.next().captured(1));
  } else {
    static const QRegularExpression keyword(QStringLiteral("(?:^|\\s)(?:ssl)?password\\s*=\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = keyword.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      const QString value = conninfoValue(text, m.capturedEnd());
      if (!value.isEmpty()) out << value;
    }
  }
  // An ODBC connection string's PWD, as written and without its braces.
  for (auto it = odbcPassword().globalMatch(text); it.hasNext();) {
    QString value = it.next().captured(2).trimmed();
    if (value.isEmpty()) continue;
    out << value;
    if (value.startsWith(u'{')) {
      value = value.mid(1);
      if (value.endsWith(u'}')) value.chop(1);
      if (!value.isEmpty()) out << value.replace(QStringLiteral("}}"), QStringLiteral("}"));
    }
  }
  // What libpq itself reads as the passwords, when it can read the text at all.
  const QByteArray utf8 = conninfo.toUtf8();
  if (PQconninfoOption* options = PQconninfoParse(utf8.constData(), nullptr)) {
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      const QByteArray key(o->keyword);
      if ((key == "password" || key == "sslpassword") && o->val && *o->val) out << QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
  }
  out.removeDuplicates();
  return out;
}

void SecretMask::wipe(QString& secret) {
  // Only the last holder overwrites: a copy still in use keeps its value. Static data (a
  // literal) counts as shared, being neither writable nor read at run time.
  if (!secret.data_ptr().isShared()) {
    explicit_bzero(const_cast<QChar*>(secret.constData()), size_t(secret.size()) * sizeof(QChar));
  }
  secret = QString();
}

void SecretMask::wipe(QByteArray& secret) {
  if (!secret.data_ptr().isShared()) {
    explicit_bzero(const_cast<char*>(secret.constData()), size_t(secret.size()));
  }
  secret = QByteArray();
}

}
