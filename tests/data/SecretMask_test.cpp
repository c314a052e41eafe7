// Passwords in the texts libpq, the server and our own code produce are masked wherever
// they stand, and nothing else is.
#include "SecretMask.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct Row {
  const char* label;
  const char* text;
  const char* expected;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class Masked : public testing::TestWithParam<Row> {};

TEST_P(Masked, HidesEveryPasswordAndKeepsTheRest) {
  EXPECT_EQ(SecretMask::masked(QString::fromUtf8(GetParam().text)).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Masked,
    testing::Values(Row{"conninfo", "host=h password=SEGREDO dbname=d", "host=h password=******** dbname=d"},
                    Row{"spaces around =", "host=h password = SEGREDO", "host=h password = ********"},
                    Row{"quoted with blank", "host=h password='SEG REDO' port=5", "host=h password=******** port=5"},
                    Row{"quoted with escaped quote", "password='SEG\\'REDO' x=1", "password=******** x=1"},
                    Row{"unterminated quote", "password='SEG REDO\nsecond line", "password=********"},
                    Row{"capitals", "PASSWORD=SEGREDO", "PASSWORD=********"},
                    Row{"sslpassword", "sslpassword=SEGREDO", "sslpassword=********"},
                    Row{"environment", "TARVO_DB_PASSWORD=SEGREDO", "TARVO_DB_PASSWORD=********"},
                    Row{"uri", "postgresql://u:SEGREDO@h/db", "postgresql://u:********@h/db"},
                    Row{"uri quoted in a message", "invalid: \"postgresql://u:SEGREDO@[::1/db\"",
                        "invalid: \"postgresql://u:********@[::1/db\""},
                    Row{"uri password with @ and /", "postgres://u:SE@G/RE@h:5/db", "postgres://u:********@h:5/db"},
                    Row{"uri query", "postgresql://h/db?user=u&password=SEGREDO&port=5",
                        "postgresql://h/db?user=u&password=********&port=5"},
                    Row{"role statement", "SET ROLE R IDENTIFIED BY SEGREDO", "SET ROLE R IDENTIFIED BY ********"},
                    Row{"no secret", "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file",
                        "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file"},
                    Row{"uri without password", "postgresql://u@h:5432/db", "postgresql://u@h:5432/db"}));

// The pieces libpq quotes without their keyword: known from the connection string.
TEST(SecretMask, SecretsOfAConnectionStringAreMaskedWhereLibpqQuotesThemAlone) {
  struct KnownRow {
    const char* conninfo;
    const char* echoed;  // what libpq says
  };
  for (const KnownRow& row :
       {KnownRow{"postgresql://u:SEG%zzREDO@h/db", "invalid percent-encoded token: \"SEG%zzREDO\""},
        KnownRow{"postgresql://u:SEGREDO", "invalid integer value \"SEGREDO\" for connection option \"port\""},
        KnownRow{"postgresql://u:SEG%41REDO@h/db", "password authentication failed: SEGAREDO"},
        KnownRow{"host=h password='SEG REDO", "unterminated quoted string: SEG REDO"},
        KnownRow{"host=h password=SEGREDO port=xx", "invalid integer value \"xx\" (SEGREDO)"}}) {
    SCOPED_TRACE(row.conninfo);
    const QStringList secrets = SecretMask::secretsOf(QString::fromUtf8(row.conninfo));
    const QString out = SecretMask::masked(QString::fromUtf8(row.echoed), secrets);
    EXPECT_FALSE(out.contains("SEG")) << out.toStdString();
    EXPECT_FALSE(out.contains("REDO")) << out.toStdString();
    EXPECT_TRUE(out.contains(SecretMask::mask())) << out.toStdString();
  }
  // A port is no secret; a short secret is masked only standing alone.
  EXPECT_TRUE(SecretMask::secretsOf("postgresql://h:5432/db").isEmpty());
  EXPECT_EQ(SecretMask::masked("abc \"ab\" cab", {"ab"}), "abc \"********\" cab");
}

TEST(SecretMask, WipeLeavesACopyInUseAndALiteralAlone) {
  QString secret = QString::fromLatin1("SEGREDO").repeated(2);
  QString copy = secret;
  SecretMask::wipe(secret);  // a copy still holds it: left as it is
  EXPECT_TRUE(secret.isEmpty());
  EXPECT_EQ(copy, "SEGREDOSEGREDO");
  SecretMask::wipe(copy);
  EXPECT_TRUE(copy.isEmpty());
  QString literal = QStringLiteral("LITERAL");
  SecretMask::wipe(literal);  // read-only data: not written, just dropped
  EXPECT_TRUE(literal.isEmpty());
}

}
