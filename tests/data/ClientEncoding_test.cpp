// A host's connection may speak any client encoding: the library reads it from the
// connection, never changes it, and converts both ways (or refuses clearly).
#include "ClientEncoding.h"
#include "DataTestSupport.h"
#include "DatabaseError.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;

namespace {

const QString kWord = QStringLiteral("ação");

class HostEncoding : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    host_ = connectRaw("tarvo");
    execRaw(host_.get(), std::string("set client_encoding to '") + GetParam() + "'");
    db_.adopt(host_.get());
  }
  std::string hostSetting() { return scalarRaw(host_.get(), "show client_encoding"); }

  PgConnPtr host_;
  Database db_{QStringLiteral("Data_Base")};
};

TEST_P(HostEncoding, TextsGoAndComeBackUnchanged) {
  // Read: a literal in the statement, a bound value, and the server's own view of it.
  Query q(db_);
  q.addLine(
      "select 'ação' literal, :valor bound, length(:valor) chars, "
      "octet_length(convert_to(:valor, 'UTF8')) utf8_bytes, 'ç' \"Coluna_ç\" from dual");
  q.setString("valor", kWord);
  q.open();
  EXPECT_EQ(q.field("literal").asString(), kWord);
  EXPECT_EQ(q.field("bound").asString(), kWord);
  EXPECT_EQ(q.field("bound").value().toString(), kWord);
  EXPECT_EQ(q.field("chars").asInteger(), 4) << "the server received four characters";
  EXPECT_EQ(q.field("utf8_bytes").asInteger(), 6);
  EXPECT_EQ(q.fieldName(4), QStringLiteral("Coluna_ç"));
  EXPECT_EQ(hostSetting(), GetParam()) << "the host's setting is never changed";
}

TEST_P(HostEncoding, TheServersMessagesAreReadInTheConnectionsEncoding) {
  Query q(db_);
  q.addLine("select tarvo.no_such_function_ção() from dual");
  try {
    q.open();
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_function_ção"))) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, HostEncoding, testing::Values("UTF8", "LATIN1", "WIN1252"));

TEST(HostEncodingLimits, ACharacterTheEncodingLacksIsRefusedBeforeAnythingIsSent) {
  PgConnPtr host = connectRaw("tarvo");
  execRaw(host.get(), "set client_encoding to 'LATIN1'; create temp table notas (texto text)");
  Database db(QStringLiteral("Data_Base"));
  db.adopt(host.get());
  Query q(db);
  q.addLine("insert into notas values (:texto)");
  q.setString("texto", QStringLiteral("custo em €"));  // no euro sign in LATIN1
  try {
    q.execute();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("LATIN1"), std::string::npos) << e.what();
  }
  EXPECT_EQ(scalarRaw(host.get(), "select count(*) from notas"), "0");
  q.setString("texto", QStringLiteral("custo em réis"));
  q.execute();
  EXPECT_EQ(scalarRaw(host.get(), "select count(*) from notas"), "1");
}

TEST(HostEncodingLimits, AnEncodingWithoutKnownMeaningIsRefusedClearly) {
  PgConnPtr host = connectRaw("tarvo");
  execRaw(host.get(), "set client_encoding to 'SQL_ASCII'");
  Database db(QStringLiteral("Data_Base"));
  db.adopt(host.get());
  Query q(db);
  q.addLine("select 1 from dual");
  try {
    q.open();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("SQL_ASCII"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("codificação"), std::string::npos) << e.what();
  }
}

}
