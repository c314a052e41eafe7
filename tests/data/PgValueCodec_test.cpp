// Reading the server's text format: every parser stays inside the length it is given
// (each case is copied into a buffer of exactly that size, so a sanitizer sees any byte
// read past it).
#include "PgValueCodec.h"

#include <QSet>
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
