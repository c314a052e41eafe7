// Reading the server's text format: every parser stays inside the length it is given
// (each case is copied into a buffer of exactly that size, so a sanitizer sees any byte
// read past it).
#include "PgValueCodec.h"

#include <gtest/gtest.h>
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
  if (GetParam().valid)
    EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TimestampTable,
    testing::Values(TimestampCase{"2026-03-01", true, "2026-03-01 00:00:00.000"},
                    TimestampCase{"2026-03-01 1", false, nullptr},
                    TimestampCase{"2026-03-01 10", false, nullptr},          // 13 bytes
                    TimestampCase{"2026-03-01 10:3", false, nullptr},
                    TimestampCase{"2026-03-01 10:30", false, nullptr},       // 16 bytes
                    TimestampCase{"2026-03-01 10:30:4", false, nullptr},
                    TimestampCase{"2026-03-01 10:30:45", true, "2026-03-01 10:30:45.000"},
                    TimestampCase{"2026-03-01 10:30:45.", true, "2026-03-01 10:30:45.000"},
                    TimestampCase{"2026-03-01 10:30:45.12", true, "2026-03-01 10:30:45.120"},
                    TimestampCase{"2026-03-01 10:30:45+0", true, "2026-03-01 10:30:45.000"},
                    TimestampCase{"2026-03-01X10:30:45", false, nullptr},
                    TimestampCase{"2026-03-0", false, nullptr}));

}
