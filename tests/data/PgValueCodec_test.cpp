// Reading the server's text format: every parser stays inside the length it is given
// (each case is copied into a buffer of exactly that size, so a sanitizer sees any byte
// read past it).
#include "PgValueCodec.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

using tarvo::PgValueCodec;

namespace {

struct TimestampCase {
  const char* text;
  bool valid;
  const char* local;  // as "yyyy-MM-dd HH:mm:ss.zzz" when valid
};

void PrintTo(const TimestampCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TimestampTable : public testing::TestWithParam<TimestampCase> {};

TEST_P(TimestampTable, ReadsOnlyTheGivenBytes) {
  const std::string text = GetParam().text;
  const auto exact = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), exact.get());
  const QDateTime dt = PgValueCodec::parseTimestamp(exact.get(), int(text.size()));
  ASSERT_EQ(dt.isValid(), GetParam().valid);
  if (GetParam().valid) {
    EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(), GetParam().local);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, TimestampTable,
                         testing::Values(TimestampCase{"2026-03-01", true, "2026-03-01 00:00:00.000"},
                                         TimestampCase{"2026-03-01 1", false, nullptr},
                                         TimestampCase{"2026-03-01 10", false, nullptr},  // 13 bytes
                                         TimestampCase{"2026-03-01 10:3", false, nullptr},
                                         TimestampCase{"2026-03-01 10:30", false, nullptr},  // 16 bytes
                                         TimestampCase{"2026-03-01 10:30:4", false, nullptr},
                                         TimestampCase{"2026-03-01 10:30:45", true, "2026-03-01 10:30:45.000"},
                                         TimestampCase{"2026-03-01 10:30:45.", true, "2026-03-01 10:30:45.000"},
                                         TimestampCase{"2026-03-01 10:30:45.12", true, "2026-03-01 10:30:45.120"},
                                         TimestampCase{"2026-03-01 10:30:45+0", true, "2026-03-01 10:30:45.000"},
                                         TimestampCase{"2026-03-01X10:30:45", false, nullptr},
                                         TimestampCase{"2026-03-0", false, nullptr}));

// A number reads as the nearest double, bit for bit what the full conversion makes of it,
// however it is written: plain decimals of every length and scale, more digits than a double
// holds exactly, exponents, a sign, leading blanks; what is no number is refused.
bool readDouble(const std::string& text, double& out) {
  const auto exact = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), exact.get());
  return PgValueCodec::parseDouble(exact.get(), int(text.size()), out);
}

TEST(Numbers, ReadAsTheNearestDouble) {
  std::vector<std::string> texts = {"0", "-0", "-0.00", "1.", ".5", "-.5", "0.1", "1.25", "-1234.56",
                                    "123456789012345", "12345678901234.5", "0.123456789012345", "999999999999999",
                                    "1234567890123456", "9007199254740993", "0.12345678901234567890123",
                                    "00000000000000001.5", "1e5", "-2.5E-3", "1.7976931348623157e308", "5e-324"};
  std::mt19937_64 random(38);
  for (int i = 0; i < 20000; ++i) {
    std::string digits = std::to_string(random() % 10000000000000000ULL);  // up to 16 digits
    const size_t scale = random() % (digits.size() + 2);
    if (scale >= digits.size()) digits.insert(0, scale - digits.size() + 1, '0');
    digits.insert(digits.size() - scale, 1, '.');
    texts.push_back(random() % 2 ? "-" + digits : digits);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    double expected = 0, read = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size());
    ASSERT_TRUE(readDouble(text, read));
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " against " << expected;
  }
  struct Written {
    const char* text;
    double value;
  };
  for (const Written& w : {Written{"+1.5", 1.5}, Written{"  7.25", 7.25}, Written{" +0.1", 0.1},
                           Written{"NaN", NAN}, Written{"-Infinity", -INFINITY}}) {
    SCOPED_TRACE(w.text);
    double read = 0;
    ASSERT_TRUE(readDouble(w.text, read));
    if (std::isnan(w.value)) {
      EXPECT_TRUE(std::isnan(read));
    } else {
      EXPECT_EQ(read, w.value);
    }
  }
  for (const char* text : {"", "-", ".", "-.", "1.2.3", "1-", "--1", "1,5", "abc", "1.5 ", "1e", "0x10"}) {
    SCOPED_TRACE(text);
    double read = 0;
    EXPECT_FALSE(readDouble(text, read));
  }
}

// An integer reads as the full conversion reads it, up to both ends of the range; one past
// them, a blank, a plus sign or a fraction is no integer.
TEST(Numbers, IntegersReadAsTheFullConversionReadsThem) {
  std::vector<std::string> texts = {"0",        "-0",       "007", "-1", "999999999999999999", "-999999999999999999",
                                    "1000000000000000000", "9223372036854775807", "-9223372036854775808",
                                    "9223372036854775808", "-9223372036854775809", "99999999999999999999",
                                    "",         "-",        "+1",  " 1", "1 ", "1.0", "1e3", "--1", "0x1", "12a"};
  std::mt19937_64 random(38);
  for (int i = 0; i < 5000; ++i) {
    const qint64 v = qint64(random()) >> (random() % 64);
    texts.push_back(std::to_string(v));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    long long expected = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    const bool valid = r.ec == std::errc() && r.ptr == text.data() + text.size();
    const auto exact = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), exact.get());
    qint64 read = 0;
    ASSERT_EQ(PgValueCodec::parseInt64(exact.get(), int(text.size()), read), valid);
    if (valid) {
      EXPECT_EQ(read, expected);
    }
  }
}

// The calendar's rules: no 30th of February, the 29th only in leap years (not in 1900, in
// 2000), no year 0, no month 13. A time of day out of its range reads as the day's
// midnight, as Qt makes a date-time of a valid date and an invalid time.
struct CalendarCase {
  const char* text;
  const char* local;  // as "yyyy-MM-dd HH:mm:ss.zzz"; nullptr when no date
};

void PrintTo(const CalendarCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CalendarTable : public testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarTable, DatesAndTimesFollowTheCalendar) {
  const std::string text = GetParam().text;
  const auto exact = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), exact.get());
  const QDateTime dt = PgValueCodec::parseTimestamp(exact.get(), int(text.size()));
  const QDate date = PgValueCodec::parseDate(exact.get(), int(std::min<size_t>(text.size(), 10)));
  if (!GetParam().local) {
    EXPECT_FALSE(dt.isValid());
    EXPECT_FALSE(date.isValid());
    return;
  }
  ASSERT_TRUE(dt.isValid());
  EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(), GetParam().local);
  EXPECT_EQ(date, dt.date());
  // The zone's offset at that wall-clock time, held as a fixed offset (UTC when it is 0).
  const QDateTime local(dt.date(), dt.time());
  EXPECT_EQ(dt.offsetFromUtc(), local.offsetFromUtc());
  EXPECT_EQ(dt.timeSpec(), local.offsetFromUtc() == 0 ? Qt::UTC : Qt::OffsetFromUTC);
}

INSTANTIATE_TEST_SUITE_P(Calendar, CalendarTable,
                         testing::Values(CalendarCase{"2024-02-29", "2024-02-29 00:00:00.000"},
                                         CalendarCase{"2023-02-29", nullptr},
                                         CalendarCase{"2000-02-29 12:00:00", "2000-02-29 12:00:00.000"},
                                         CalendarCase{"1900-02-29 12:00:00", nullptr},
                                         CalendarCase{"2024-02-30", nullptr},
                                         CalendarCase{"2024-04-31", nullptr},
                                         CalendarCase{"2024-04-30 08:15:00.5", "2024-04-30 08:15:00.500"},
                                         CalendarCase{"2024-13-01", nullptr},
                                         CalendarCase{"2024-00-10", nullptr},
                                         CalendarCase{"2024-01-00", nullptr},
                                         CalendarCase{"0000-01-01", nullptr},
                                         CalendarCase{"0001-01-01 00:00:01", "0001-01-01 00:00:01.000"},
                                         CalendarCase{"1582-10-10 10:00:00", "1582-10-10 10:00:00.000"},
                                         CalendarCase{"9999-12-31 23:59:59.999", "9999-12-31 23:59:59.999"},
                                         CalendarCase{"2024-12-31 24:00:00", "2024-12-31 00:00:00.000"},
                                         CalendarCase{"2024-12-31 23:60:00", "2024-12-31 00:00:00.000"},
                                         CalendarCase{"2024-12-31 23:59:60", "2024-12-31 00:00:00.000"}));

// A timestamp without zone is the local wall-clock time: its offset is the zone's at that
// hour, also when the cells jump between hours on both sides of a summer-time change (the
// codec keeps the newest hour's offset at hand).
TEST(LocalTimestamps, TakeTheZonesOffsetAtTheirHourInAnyOrder) {
  const QByteArray savedZone = qgetenv("TZ");
  qputenv("TZ", "America/Sao_Paulo");  // summer time from 2018-11-04 to 2019-02-16
  tzset();
  const char* const cells[] = {"2018-11-03 22:30:00", "2018-11-03 22:45:10", "2018-11-04 02:30:00",
                               "2018-11-03 22:59:59", "2019-02-16 21:00:00", "2019-02-17 02:00:00",
                               "2019-02-17 02:15:00", "2019-02-16 21:10:00", "2018-11-04 02:31:00"};
  QSet<int> offsets;
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    const QDateTime read = PgValueCodec::parseTimestamp(cell, int(std::strlen(cell)));
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(cell), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(local.isValid());
    EXPECT_EQ(read.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
    EXPECT_EQ(read.offsetFromUtc(), local.offsetFromUtc());
    EXPECT_EQ(read.time(), local.time());
    EXPECT_EQ(read.timeSpec(), Qt::OffsetFromUTC);
    offsets.insert(read.offsetFromUtc());
  }
  EXPECT_EQ(offsets, (QSet<int>{-3 * 3600, -2 * 3600}));  // the zone was really in force
  if (savedZone.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", savedZone);
  tzset();
}

}
