// The company code as users read it: the library's text and the database's text of the
// company list agree, code by code.
#include "CompanyCode.h"
#include "Database.h"
#include "Query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvo;

namespace {

struct CodeCase {
  double code;
  const char* text;
};

TEST(CompanyCode, AtLeastTwoDigitsInTheLibraryAndInTheDatabase) {
  Database db;
  const CodeCase cases[] = {{1, "01"},    {2, "02"},      {10, "10"},     {99, "99"},
                            {900, "900"}, {1234, "1234"}, {9101, "9101"}, {123456789012, "123456789012"}};
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CompanyCode::text(c.code), QString::fromLatin1(c.text));
    Query q(db);
    q.setSql({QStringLiteral("select ") + CompanyCode::sqlText(QStringLiteral("x")) + QStringLiteral(" t"),
              QStringLiteral("  from (select :codigo x from dual)")});
    q.setFloat(QStringLiteral("codigo"), c.code);
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("t")).asString(), QString::fromLatin1(c.text));
  }
}

// Codes beyond every integer type, or no number at all, as a damaged run record may hold
// them: written digit by digit from the double, fractions cut as before.
TEST(CompanyCode, CodesOutOfIntegerRangeAreWrittenWithoutConversion) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double code;
    const char* text;
  } cases[] = {{2.9, "02"},
               {-0.5, "00"},
               {-3.7, "-3"},
               {9007199254740992.0, "9007199254740992"},
               {1e19, "10000000000000000000"},
               {-1e19, "-10000000000000000000"},
               {9.3e18, "9300000000000000000"},
               {inf, "inf"},
               {-inf, "-inf"},
               {std::nan(""), "nan"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CompanyCode::text(c.code), QString::fromLatin1(c.text));
  }
  const QString huge = CompanyCode::text(std::numeric_limits<double>::max());
  EXPECT_EQ(huge.size(), 309);
  EXPECT_TRUE(huge.startsWith(QStringLiteral("17976931348623157"))) << huge.toStdString();
}

}  // namespace
