// The posting period's rule, as the run, the recorded run and tarvo-post apply it.
#include "PostingPeriod.h"
#include "PostingSelection.h"

#include <gtest/gtest.h>

using tarvo::PostingPeriod;

namespace {

struct PeriodCase {
  const char* name;
  std::optional<QDate> start, end;
  PostingPeriod::Problem problem;
  const char* message;  // what the user reads
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

const QDate kMarch1(2025, 3, 1);
const QDate kMarch31(2025, 3, 31);
const char* const kMissing = "Período inicial e/ou final inválido !";
const char* const kStartAfterEnd = "Período inicial não pode ser maior que o final !";

class PeriodTable : public testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTable, GivesTheProblemAndItsText) {
  const PeriodCase& c = GetParam();
  EXPECT_EQ(PostingPeriod::check(c.start, c.end), c.problem);
  EXPECT_EQ(PostingPeriod::message(c.problem), QString::fromUtf8(c.message));
  tarvo::PostingSelection selection;
  selection.startDate = c.start;
  selection.endDate = c.end;
  EXPECT_EQ(selection.periodProblem(), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodTable,
    testing::Values(
        PeriodCase{"month", kMarch1, kMarch31, PostingPeriod::Problem::None, ""},
        PeriodCase{"one_day", kMarch1, kMarch1, PostingPeriod::Problem::None, ""},
        PeriodCase{"no_start", std::nullopt, kMarch31, PostingPeriod::Problem::Missing, kMissing},
        PeriodCase{"no_end", kMarch1, std::nullopt, PostingPeriod::Problem::Missing, kMissing},
        PeriodCase{"neither", std::nullopt, std::nullopt, PostingPeriod::Problem::Missing, kMissing},
        PeriodCase{"invalid_start", QDate(), kMarch31, PostingPeriod::Problem::Missing, kMissing},
        // A missing date is told before the order, whatever the other one is.
        PeriodCase{"invalid_end_before_start", kMarch31, QDate(2025, 2, 30), PostingPeriod::Problem::Missing, kMissing},
        PeriodCase{"end_before_start", kMarch31, kMarch1, PostingPeriod::Problem::StartAfterEnd, kStartAfterEnd},
        PeriodCase{"a_day_before", kMarch1.addDays(1), kMarch1, PostingPeriod::Problem::StartAfterEnd, kStartAfterEnd}),
    [](const auto& info) { return std::string(info.param.name); });

}
