// The clock SYSDATE shows can be shifted in one session, to the minute.
#include "PgSession.h"

#include <gtest/gtest.h>

using tarvo::test::Param;
using tarvo::test::PgSession;

namespace {

// Minutes between SYSDATE and the server's clock, as the session sees them.
std::string desvio(PgSession& s) {
  return s.scalar("select round(extract(epoch from sysdate()::timestamp - localtimestamp(0)) / 60)::text");
}

class RelogioDeslocado : public ::testing::TestWithParam<int> {};

TEST_P(RelogioDeslocado, SysdateMovesByTheGivenMinutesInThisSessionOnly) {
  PgSession a, b;
  a.exec("CALL tarvo.desloca_sysdate($1)", {Param::number(std::to_string(GetParam()))});
  EXPECT_EQ(desvio(a), std::to_string(GetParam()));
  EXPECT_EQ(desvio(b), "0");
  a.exec("CALL tarvo.desloca_sysdate(0)");
  EXPECT_EQ(desvio(a), "0");
}

INSTANTIATE_TEST_SUITE_P(Minutos, RelogioDeslocado, ::testing::Values(179, 181, -179, -181, 0, 1));

TEST(RelogioServidor, SysdateFollowsTheServersClockWithoutAShift) {
  PgSession db;
  EXPECT_EQ(desvio(db), "0");
  EXPECT_EQ(db.scalar("select pg_typeof(sysdate())::text"), "oracle.date");
}

}
