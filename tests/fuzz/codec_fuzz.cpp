// The text-format parsers on any bytes, given exactly the length they may read (AddressSanitizer
// sees one byte too many), and the number formats reading back what they wrote.
#include "FuzzCheck.h"
#include "PgValueCodec.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace tarvo;
using tarvo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* s = reinterpret_cast<const char*>(data);
  const int len = int(size);
  const QString input = QString::fromLatin1(s, len);

  const QDate date = PgValueCodec::parseDate(s, len);
  if (date.isValid()) check(date.toString(Qt::ISODate) == input.left(10), "a date reads as it was written", input);
  const QDateTime timestamp = PgValueCodec::parseTimestamp(s, len);
  if (timestamp.isValid()) check(len >= 10, "a date-time has at least a date", input);
  double d = 0;
  PgValueCodec::parseDouble(s, len, d);
  qint64 i = 0;
  PgValueCodec::parseInt64(s, len, i);
  PgValueCodec::parseBool(s, len);
  check(input.startsWith(PgValueCodec::trimNumeric(s, len)), "trimming only shortens", input);

  if (size >= sizeof(double)) {
    double v = 0;
    std::memcpy(&v, data, sizeof v);
    const QByteArray text = PgValueCodec::formatDouble(v);
    double back = 0;
    check(PgValueCodec::parseDouble(text.constData(), int(text.size()), back), "a written number reads", input);
    check(back == v || (std::isnan(v) && std::isnan(back)), "a number reads back the same", input);
    qint64 n = 0;
    std::memcpy(&n, data, sizeof n);
    const QByteArray integer = QByteArray::number(n);
    qint64 nBack = 0;
    check(PgValueCodec::parseInt64(integer.constData(), int(integer.size()), nBack) && nBack == n,
          "an integer reads back the same", input);
  }
  return 0;
}
