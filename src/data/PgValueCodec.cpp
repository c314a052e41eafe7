#include "PgValueCodec.h"

#include <atomic>
#include <mutex>

#include <QHash>
#include <QTimeZone>
#include <charconv>
#include <cmath>

namespace tarvo {

namespace {

constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kText = 25, kFloat4 = 700, kFloat8 = 701,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// Reads `count` digits at s[pos]; false when a non-digit is met or the text ends.
bool digits(const char* s, int len, int pos, int count, int& out) {
  if (pos + count > len) return false;
  out = 0;
  for (int i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// "+hh", "+hh:mm" or "+hh:mm:ss" after the time; seconds east of UTC.
bool zoneOffset(const char* s, int len, int pos, int& seconds) {
  if (pos >= len || (s[pos] != '+' && s[pos] != '-')) return false;
  const int sign = s[pos] == '-' ? -1 : 1;
  int h = 0, m = 0, sec = 0;
  if (!digits(s, len, pos + 1, 2, h)) return false;
  if (pos + 3 < len && s[pos + 3] == ':') digits(s, len, pos + 4, 2, m);
  if (pos + 6 < len && s[pos + 6] == ':') digits(s, len, pos + 7, 2, sec);
  seconds = sign * (h * 3600 + m * 60 + sec);
  return true;
}

// The day number of a Gregorian date of years 1 to 9999, 0 for a date the calendar does not
// have (QDate's own rules, without its calls: every date cell comes through here).
qint64 julianDay(int y, int m, int d) {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return 0;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kMonthDays[m - 1] + (m == 2 && leap)) return 0;
  const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * qint64(yy) + yy / 4 - yy / 100 + yy / 400 - 32045;
}

constexpr qint64 kUnixEpochDay = 2440588;  // 1970-01-01
constexpr qint64 kMsecsPerDay = 86400000;

// A plain decimal ("-1234.56"), nearly every numeric cell. With at most 15 digits both the
// digits and the power of ten are exact doubles, so the one division rounds to the nearest
// double, as the full conversion does; anything else is left to that.
bool plainDecimal(const char* s, int len, double& out) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = len > 0 && s[0] == '-';
  qint64 digits = 0;
  int count = 0, scale = 0;
  bool point = false;
  for (int i = negative ? 1 : 0; i < len; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + (c - '0');
      scale += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  const double v = double(digits) / kPowersOfTen[scale];
  out = negative ? -v : v;
  return true;
}

QByteArray isoDate(const QDate& d) { return d.toString(Qt::ISODate).toLatin1(); }

// Asking the C library for the local zone on every cell costs a file check each time; the
// offset is kept per hour of the calendar instead (zone changes fall on whole hours).
// No thread_local here: a TLS destructor would keep the library mapped after dlclose.
int localOffsetAt(const QDate& date, int hour) {
  const qint64 key = date.toJulianDay() * 24 + hour;
  // The newest answer in one word, read without the lock: the cells of a result mostly
  // share their hour. Hour in the high bits, offset (biased, 24 bits) in the low ones.
  static std::atomic<quint64> newest{0};
  constexpr int kBias = 1 << 23;
  const bool packable = key > 0 && key < (qint64(1) << 39);
  if (packable) {
    const quint64 seen = newest.load(std::memory_order_relaxed);
    if (qint64(seen >> 24) == key) return int(seen & 0xFFFFFF) - kBias;
  }
  static std::mutex mutex;
  static QHash<qint64, int> offsets;
  std::lock_guard lock(mutex);
  auto it = offsets.constFind(key);
  if (it == offsets.cend()) {
    if (offsets.size() > 100000) offsets.clear();
    it = offsets.insert(key, QDateTime(date, QTime(hour, 30)).offsetFromUtc());
  }
  const int offset = it.value();
  if (packable) newest.store((quint64(key) << 24) | quint64(offset + kBias), std::memory_order_relaxed);
  return offset;
}

}

Oid PgValueCodec::parameterOid(ParamType type) {
  switch (type) {
    case ParamType::Float: return kNumeric;
    case ParamType::Integer: return kInt8;
    case ParamType::Date: return kDate;
    case ParamType::DateTime: return kTimestamp;
    case ParamType::String: break;
  }
  return kText;
}

QByteArray PgValueCodec::formatDouble(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return QByteArray(buf, int(r.ptr - buf));
}

QByteArray PgValueCodec::formatParameter(const BoundValue& v) {
  switch (v.type) {
    case ParamType::Float: return formatDouble(v.value.toDouble());
    case ParamType::Integer: return QByteArray::number(v.value.toLongLong());
    case ParamType::Date: return isoDate(v.value.toDate());
    case ParamType::DateTime: {
      const QDateTime dt = v.value.toDateTime().toLocalTime();
      return isoDate(dt.date()) + ' ' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    }
    case ParamType::String: break;
  }
  return v.value.toString().toUtf8();
}

QString PgValueCodec::displayParameter(const BoundValue& v) {
  static const char* const names[] = {"float", "integer", "string", "date", "datetime"};
  const QString type = QString::fromLatin1(names[int(v.type)]);
  if (v.isNull) return QStringLiteral("null (%1)").arg(type);
  const QString text = QString::fromUtf8(formatParameter(v));
  return v.type == ParamType::String ? QStringLiteral("'%1' (%2)").arg(text, type)
                                     : QStringLiteral("%1 (%2)").arg(text, type);
}

ColumnKind PgValueCodec::columnKind(Oid type) {
  switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return ColumnKind::Integer;
    case kNumeric: return ColumnKind::Numeric;
    case kFloat4:
    case kFloat8: return ColumnKind::Float;
    case kBool: return ColumnKind::Boolean;
    case kDate: return ColumnKind::Date;
    case kTimestamp: return ColumnKind::Timestamp;
    case kTimestampTz: return ColumnKind::TimestampTz;
    default: return ColumnKind::Text;
  }
}

bool PgValueCodec::parseDouble(const char* s, int len, double& out) {
  while (len > 0 && *s == ' ') {
    ++s;
    --len;
  }
  if (len > 0 && *s == '+') {
    ++s;
    --len;
  }
  if (plainDecimal(s, len, out)) return true;
  const auto r = std::from_chars(s, s + len, out);
  if (r.ec == std::errc() && r.ptr == s + len) return true;
  // NaN / Infinity as the server writes them.
  const QByteArray t = QByteArray(s, len).trimmed().toLower();
  if (t == "nan") {
    out = NAN;
    return true;
  }
  if (t == "infinity") {
    out = INFINITY;
    return true;
  }
  if (t == "-infinity") {
    out = -INFINITY;
    return true;
  }
  return false;
}

bool PgValueCodec::parseInt64(const char* s, int len, qint64& out) {
  // Up to 18 digits no overflow is possible: read in place; longer ones by the library.
  const int sign = len > 0 && s[0] == '-' ? 1 : 0;
  if (len > sign && len - sign <= 18) {
    qint64 v = 0;
    for (int i = sign; i < len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    out = sign ? -v : v;
    return true;
  }
  const auto r = std::from_chars(s, s + len, out);
  return r.ec == std::errc() && r.ptr == s + len;
}

QDate PgValueCodec::parseDate(const char* s, int len) {
  int y = 0, m = 0, d = 0;
  if (len < 10 || !digits(s, len, 0, 4, y) || s[4] != '-' || !digits(s, len, 5, 2, m) || s[7] != '-' ||
      !digits(s, len, 8, 2, d))
    return {};
  if (len >= 2 && s[len - 2] == 'B' && s[len - 1] == 'C') return {};  // no BC dates here
  const qint64 day = julianDay(y, m, d);
  return day ? QDate::fromJulianDay(day) : QDate();
}

QDateTime PgValueCodec::parseTimestamp(const char* s, int len) {
  const QDate date = parseDate(s, len < 10 ? len : 10);
  if (!date.isValid()) return {};
  int h = 0, mi = 0, sec = 0, ms = 0, pos = 10;
  if (len > 10) {
    if (len < 19 || s[10] != ' ' || !digits(s, len, 11, 2, h) || s[13] != ':' || !digits(s, len, 14, 2, mi) ||
        s[16] != ':' || !digits(s, len, 17, 2, sec))
      return {};
    pos = 19;
    if (pos < len && s[pos] == '.') {
      int scale = 100;
      for (++pos; pos < len && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
        ms += (s[pos] - '0') * scale;
        scale /= 10;
      }
    }
  }
  // A time out of its range is the day's midnight, as Qt makes it of a valid date.
  const int msecs = h < 24 && mi < 60 && sec < 60 ? ((h * 60 + mi) * 60 + sec) * 1000 + ms : 0;
  int offset = 0;
  if (zoneOffset(s, len, pos, offset))
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs), QTimeZone(offset)).toLocalTime();
  // A fixed offset equal to the local one: the same instant and wall-clock time as local.
  // Made from the instant, which costs Qt a fraction of splitting a date and a time again.
  offset = localOffsetAt(date, h);
  return QDateTime::fromMSecsSinceEpoch((date.toJulianDay() - kUnixEpochDay) * kMsecsPerDay + msecs - offset * 1000LL,
                                        Qt::OffsetFromUTC, offset);
}

QString PgValueCodec::trimNumeric(const char* s, int len) {
  const char* dot = static_cast<const char*>(memchr(s, '.', len));
  if (dot && !memchr(s, 'e', len) && !memchr(s, 'E', len)) {
    int end = len;
    while (end > 0 && s[end - 1] == '0') --end;
    if (end > 0 && s[end - 1] == '.') --end;
    len = end;
  }
  return QString::fromLatin1(s, len);
}

}
