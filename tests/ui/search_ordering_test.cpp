// What a click on a column's title makes of a search statement, case by case: the wrapped
// statement of TF_PesquisaGlobal5 and TF_PesquisaGlobal2 (always ascending, the search part
// kept), and the caller's own statement of TF_PesquisaGlobal (cut at the first "where" and
// "order by", ascending and descending in turn).
#include "SearchStatement.h"

#include <gtest/gtest.h>

using namespace tarvo;
namespace SS = tarvo::SearchStatement;

namespace {

const QString W = SS::kWhereMarker;
const QString O = SS::kOrderByMarker;

QStringList wrapped(const QStringList& tail) {
  return QStringList{"SELECT * FROM (", "select a, b from t", ")"} + tail;
}

struct WrappedCase {
  const char* name;
  QStringList lines;
  const char* column;
  QStringList expected;
};

void PrintTo(const WrappedCase& c, std::ostream* os) { *os << c.name; }

class WrappedOrdering : public testing::TestWithParam<WrappedCase> {};

TEST_P(WrappedOrdering, ReplacesOnlyTheOrderingPart) {
  const WrappedCase& c = GetParam();
  EXPECT_EQ(SS::orderedBy(c.lines, QString::fromUtf8(c.column)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedOrdering,
    testing::Values(
        WrappedCase{"first_ordering", wrapped({W, O}), "a", wrapped({W, O, "ORDER BY \"a\""})},
        WrappedCase{"search_part_kept", wrapped({W, "WHERE \"a\" = '1' ", O}), "b",
                    wrapped({W, "WHERE \"a\" = '1' ", O, "ORDER BY \"b\""})},
        WrappedCase{"other_title_replaces", wrapped({W, O, "ORDER BY \"a\""}), "b", wrapped({W, O, "ORDER BY \"b\""})},
        WrappedCase{"same_title_stays_ascending", wrapped({W, O, "ORDER BY \"a\""}), "a",
                    wrapped({W, O, "ORDER BY \"a\""})},
        WrappedCase{"double_quote_in_name_doubled", wrapped({W, O}), "b\"c", wrapped({W, O, "ORDER BY \"b\"\"c\""})},
        WrappedCase{"everything_after_the_marker_goes", wrapped({W, O, "ORDER BY \"a\"", "-- x"}), "b",
                    wrapped({W, O, "ORDER BY \"b\""})}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToggleCase {
  const char* name;
  QStringList lines;
  const char* column;
  const char* expected;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class ToggledOrdering : public testing::TestWithParam<ToggleCase> {};

TEST_P(ToggledOrdering, CutsAtTheFirstWhereAndOrderBy) {
  const ToggleCase& c = GetParam();
  EXPECT_EQ(SS::toggledOrderByTitle(c.lines, QString::fromUtf8(c.column)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToggledOrdering,
    testing::Values(
        ToggleCase{"plain_statement_ascending",
                   {"select a, b from t"},
                   "b",
                   "select a, b from t\r\n order by \"b\" ASC /* ORDER ASC */"},
        ToggleCase{"second_click_descending",
                   {"select a, b from t\r\n order by \"b\" ASC /* ORDER ASC */"},
                   "b",
                   "select a, b from t\r\n  order by \"b\" DESC /* ORDER DESC */"},
        ToggleCase{"third_click_ascending",
                   {"select a, b from t\r\n  order by \"b\" DESC /* ORDER DESC */"},
                   "b",
                   "select a, b from t\r\n   order by \"b\" ASC /* ORDER ASC */"},
        ToggleCase{"other_title_ascending",
                   {"select a, b from t\r\n order by \"b\" ASC /* ORDER ASC */"},
                   "a",
                   "select a, b from t\r\n  order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"condition_kept_and_stripped",
                   {"select a from t", "where a > 1"},
                   "a",
                   "select a from t\r\n where a > 1 order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"parameter_and_own_order_replaced",
                   {"select a, b from t", "where b like :WordSearch", "order by a"},
                   "b",
                   "select a, b from t\r\n where b like :WordSearch order by \"b\" ASC /* ORDER ASC */"},
        ToggleCase{"keywords_in_capitals",
                   {"SELECT a FROM t WHERE a > 1 ORDER BY a"},
                   "a",
                   "SELECT a FROM t  where a > 1 order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"ordering_exactly_on_the_quoted_column_is_lost",
                   {"select a from t order by \"a\""},
                   "a",
                   "select a from t "},
        ToggleCase{"first_where_of_a_sub_select",
                   {"select * from (select a from t where a > 0) x where a < 5"},
                   "a",
                   "select * from (select a from t  where a > 0) x where a < 5 order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"where_inside_a_name",
                   {"select nowhere from t"},
                   "nowhere",
                   "select no where from t order by \"nowhere\" ASC /* ORDER ASC */"},
        ToggleCase{"where_without_condition_dropped",
                   {"select a from t where"},
                   "a",
                   "select a from t  order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"double_quote_in_name_doubled",
                   {"select 1 from dual"},
                   "a\"b",
                   "select 1 from dual\r\n order by \"a\"\"b\" ASC /* ORDER ASC */"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
