#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvo {

// Keeps passwords out of every text a person, a file or the database receives: libpq and
// the server echo what they were given (a malformed URI, a conninfo string), and those texts
// go on to stderr, the JSON summary, the run history, the statement log and the error dialog.
class SecretMask {
public:
  static QString mask() { return QStringLiteral("********"); }

  // password=... and sslpassword=... (plain or quoted, any case), the password of a URI
  // (scheme://user:password@host) and an ODBC connection string's PWD=... (plain up to ";" or
  // in braces) replaced by the mask.
  static QString masked(const QString& text);
  // The same, and every occurrence of each known secret as well: the pieces of a malformed
  // connection string that libpq quotes without their keyword.
  static QString masked(const QString& text, const QStringList& secrets);

  // What in a conninfo string or URI may be a password: the values of password and
  // sslpassword, a URI's user information after its ":", as written and decoded, and an ODBC
  // connection string's PWD. Works on texts libpq cannot parse too.
  static QStringList secretsOf(const QString& conninfo);

  // Empties the value and, when this was the last holder of its characters, overwrites
  // them in place: every holder wipes its own, the last one clears the memory.
  static void wipe(QString& secret);
  static void wipe(QByteArray& secret);
};

}
