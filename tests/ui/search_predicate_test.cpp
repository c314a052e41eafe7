// The search condition built from typed text: each operator, quotes doubled, pattern
// characters kept, blanks and control characters stripped at the ends, case modes; and the
// marker lines that keep a search and an ordering apart.
#include "SearchPredicate.h"
#include "SearchStatement.h"

#include <gtest/gtest.h>

using namespace tarvo;
namespace SP = tarvo::SearchPredicate;
namespace SS = tarvo::SearchStatement;

namespace {

struct PredicateCase {
  const char* name;
  const char* operador;
  const char* valor;
  const char* fragment;
};

void PrintTo(const PredicateCase& c, std::ostream* os) { *os << c.name; }

class Predicado : public testing::TestWithParam<PredicateCase> {};

TEST_P(Predicado, BuildsTheComparisonFragment) {
  const auto& c = GetParam();
  EXPECT_EQ(SP::Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)), QString::fromUtf8(c.fragment));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Predicado,
    testing::Values(PredicateCase{"contendo", "Contendo", "abc", "LIKE '%abc%' "},
                    PredicateCase{"iniciado", "Iniciado", "abc", "LIKE 'abc%' "},
                    PredicateCase{"finalizado", "Finalizado", "abc", "LIKE '%abc' "},
                    PredicateCase{"igual", "=", "abc", "= 'abc' "}, PredicateCase{"menor", "<", "5", "< '5' "},
                    PredicateCase{"menor_igual", "<=", "5", "<= '5' "}, PredicateCase{"maior", ">", "5", "> '5' "},
                    PredicateCase{"maior_igual", ">=", "5", ">= '5' "},
                    PredicateCase{"diferente", "<>", "5", "<> '5' "},
                    PredicateCase{"vazio_contendo", "Contendo", "", "LIKE '%%' "},
                    PredicateCase{"vazio_igual", "=", "", "= '' "},
                    PredicateCase{"aspa", "=", "d'Ávila", "= 'd''Ávila' "},
                    PredicateCase{"so_aspas", "Contendo", "''", "LIKE '%''''%' "},
                    PredicateCase{"injecao", "=", "x'; drop table x; --", "= 'x''; drop table x; --' "},
                    PredicateCase{"percent_underscore", "Iniciado", "10%_a", "LIKE '10%_a%' "},
                    PredicateCase{"barra_invertida", "=", "a\\'b", "= 'a\\''b' "},
                    PredicateCase{"brancos_nas_pontas", "Contendo", "  abc \t", "LIKE '%abc%' "},
                    PredicateCase{"controle_nas_pontas", "=", "\x01\r\nabc\x1f\n", "= 'abc' "},
                    PredicateCase{"brancos_no_meio", "=", " a  b ", "= 'a  b' "},
                    PredicateCase{"so_brancos", "Finalizado", " \t ", "LIKE '%' "},
                    PredicateCase{"aspa_dupla", "=", "\"x\"", "= '\"x\"' "}));

// The typed value changes case by Unicode's mapping, one code point at a time, and stays a
// plain literal: the condition is the one Oracle receives.
TEST(CaseModes, TheTypedValueChangesCaseAndStaysAPlainLiteral) {
  EXPECT_EQ(SP::upperCase(QStringLiteral("ação são 1a ß 🙂")), QStringLiteral("AÇÃO SÃO 1A ß 🙂"));
  EXPECT_EQ(SP::lowerCase(QStringLiteral("AÇÃO ÉZ")), QStringLiteral("ação éz"));
  EXPECT_EQ(
      SP::conditionLine(QStringLiteral("NOME"), SP::CaseMode::Upper, QStringLiteral("Contendo"), QStringLiteral("são")),
      QStringLiteral("WHERE Upper(\"NOME\") LIKE '%SÃO%' "));
  EXPECT_EQ(SP::conditionLine(QStringLiteral("NOME"), SP::CaseMode::Lower, QStringLiteral("="), QStringLiteral("O'BÉ")),
            QStringLiteral("WHERE Lower(\"NOME\") = 'o''bé' "));
  EXPECT_EQ(SP::conditionLine(QStringLiteral("NOME"), SP::CaseMode::Identical, QStringLiteral("Iniciado"),
                              QStringLiteral("Ab")),
            QStringLiteral("WHERE \"NOME\" LIKE 'Ab%' "));
  EXPECT_EQ(
      SP::conditionLine(QStringLiteral("a\"b"), SP::CaseMode::Identical, QStringLiteral("="), QStringLiteral("x")),
      QStringLiteral("WHERE \"a\"\"b\" = 'x' "));
}

TEST(SearchStatementLines, SearchAndOrderingEachReplaceOnlyTheirPart) {
  QStringList lines = SS::wrap(QStringLiteral("select a from t"));
  EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select a from t", ")", "/* Clausula WHERE */",
                                "/* Clausula ORDER BY */"}));
  SS::replaceCondition(lines, QStringLiteral("WHERE \"A\" = '1' "));
  SS::replaceOrdering(lines, SS::orderByLine(QStringLiteral("A")));
  SS::replaceCondition(lines, QStringLiteral("WHERE \"A\" = '2' "));
  SS::replaceOrdering(lines, SS::orderByLine(QStringLiteral("B\"C")));
  EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select a from t", ")", "/* Clausula WHERE */", "WHERE \"A\" = '2' ",
                                "/* Clausula ORDER BY */", "ORDER BY \"B\"\"C\""}));
  EXPECT_EQ(SS::wrapAliased(QStringLiteral("q")),
            (QStringList{"SELECT T.*  FROM (", "q", ") T ", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
}

TEST(SearchStatementLines, MarkerTextTypedIntoTheValueKeepsTheStatementWhole) {
  QStringList lines = SS::wrap(QStringLiteral("select a from t"));
  SS::replaceCondition(lines, SP::conditionLine("A", SP::CaseMode::Identical, "=", "/* Clausula WHERE */"));
  SS::replaceCondition(lines, SP::conditionLine("A", SP::CaseMode::Identical, "=", "/* Clausula ORDER BY */"));
  SS::replaceOrdering(lines, SS::orderByLine(QStringLiteral("A")));
  SS::replaceCondition(lines, SP::conditionLine("A", SP::CaseMode::Identical, "=", "z"));
  // The ordering still follows the last ORDER BY marker and the last condition is in force.
  EXPECT_EQ(lines.last(), QStringLiteral("ORDER BY \"A\""));
  EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("WHERE \"A\" = 'z' "));
  EXPECT_EQ(lines.filter(QStringLiteral("WHERE \"A\"")).size(), 1);
}

// A column name is the caller's: ordering by one that holds the WHERE marker's text, then
// searching, keeps one condition, before the ordering.
TEST(SearchStatementLines, AnOrderingColumnNamedLikeTheWhereMarkerIsNotTakenForIt) {
  QStringList lines = SS::wrap(QStringLiteral("select a from t"));
  SS::replaceCondition(lines, SP::conditionLine("A", SP::CaseMode::Identical, "=", "1"));
  SS::replaceOrdering(lines, SS::orderByLine(QStringLiteral("x/* Clausula WHERE */")));
  SS::replaceCondition(lines, SP::conditionLine("A", SP::CaseMode::Identical, "=", "2"));
  EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select a from t", ")", "/* Clausula WHERE */", "WHERE \"A\" = '2' ",
                                "/* Clausula ORDER BY */", "ORDER BY \"x/* Clausula WHERE */\""}));
}

}  // namespace
