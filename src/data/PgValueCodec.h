#pragma once
#include "BoundValue.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <libpq-fe.h>

namespace tarvo {

// How a result column's server type is read.
enum class ColumnKind { Integer, Numeric, Float, Boolean, Date, Timestamp, TimestampTz, Text };

// Text-format conversions between bound values / result cells and the server's types.
// Locale-independent: numbers always use ".".
class PgValueCodec {
public:
  // Server type a parameter is declared with: numeric for floats (PostgreSQL has no
  // implicit cast from float8 to numeric, so routine calls would fail), int8, text, date,
  // timestamp.
  static Oid parameterOid(ParamType type);
  static QByteArray formatParameter(const BoundValue& v);  // not for nulls
  static QString displayParameter(const BoundValue& v);    // for the statement log

  // Shortest text that reads back as the same double.
  static QByteArray formatDouble(double v);

  static ColumnKind columnKind(Oid type);

  static bool parseDouble(const char* s, int len, double& out);
  static bool parseInt64(const char* s, int len, qint64& out);
  static QDate parseDate(const char* s, int len);           // ISO "yyyy-mm-dd"
  static QDateTime parseTimestamp(const char* s, int len);  // ISO, with or without zone
  static bool parseBool(const char* s, int len) { return len > 0 && s[0] == 't'; }
  // "1.50" -> "1.5", "2.000" -> "2": numbers read as Oracle shows them.
  static QString trimNumeric(const char* s, int len);
};

}
