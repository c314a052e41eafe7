// The clock rule on fixed date-times: up to 3 hours apart either way passes, a second more
// does not, and crossing midnight or a month changes nothing.
#include "ServerClockCheck.h"

#include <gtest/gtest.h>

using tarvo::ServerClockCheck;

namespace {

struct SkewCase {
  const char* name;
  QDateTime local;
  qint64 serverAheadSeconds;  // negative: the server is behind
  bool tooFar;
};

void PrintTo(const SkewCase& c, std::ostream* os) { *os << c.name; }

const QDateTime kNoon(QDate(2024, 3, 15), QTime(12, 0, 0));
const QDateTime kNearMidnight(QDate(2024, 3, 31), QTime(22, 30, 0));
constexpr qint64 k3h = 3 * 3600;

class ServerClock : public testing::TestWithParam<SkewCase> {};

TEST_P(ServerClock, ThreeHoursEitherWayPassAndOneSecondMoreDoesNot) {
  const SkewCase& c = GetParam();
  EXPECT_EQ(ServerClockCheck::tooFarApart(c.local.addSecs(c.serverAheadSeconds), c.local), c.tooFar);
}

INSTANTIATE_TEST_SUITE_P(
    Skews, ServerClock,
    testing::Values(SkewCase{"same_time", kNoon, 0, false}, SkewCase{"ahead_exactly_3h", kNoon, k3h, false},
                    SkewCase{"behind_exactly_3h", kNoon, -k3h, false}, SkewCase{"ahead_3h_1s", kNoon, k3h + 1, true},
                    SkewCase{"behind_3h_1s", kNoon, -(k3h + 1), true}, SkewCase{"ahead_2h59", kNoon, k3h - 60, false},
                    SkewCase{"behind_3h01", kNoon, -(k3h + 60), true},
                    SkewCase{"ahead_exactly_3h_across_midnight_and_month", kNearMidnight, k3h, false},
                    SkewCase{"ahead_3h_1s_across_midnight_and_month", kNearMidnight, k3h + 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}
