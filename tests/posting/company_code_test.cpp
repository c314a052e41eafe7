// The company code as users read it: the library's text and the database's text of the
// company list agree, code by code.
#include "CompanyCode.h"
#include "Database.h"
#include "Query.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct CodeCase {
  double code;
  const char* text;
};

TEST(CompanyCode, AtLeastTwoDigitsInTheLibraryAndInTheDatabase) {
  Database db;
  const CodeCase cases[] = {{1, "01"},    {2, "02"},     {10, "10"},           {99, "99"},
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

}  // namespace
