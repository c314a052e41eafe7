// The hand-over of the host's connection, against the real session table.
#include "ConnectionHandOver.h"
#include "TDataModule_Library.h"
#include "Database.h"
#include "ConnectionUnavailable.h"
#include "TestEnvironment.h"
#include "TestSession.h"

#include <gtest/gtest.h>
#include <memory>

namespace tarvo::test {
namespace {

struct Row {
  std::string name;  // as stored, prefix included
  std::string value;
  int position;
};

struct HandOverCase {
  const char* title;
  std::vector<Row> rows;
  QStringList expectedLines;
  int expectedLanguage;
  std::vector<std::pair<QString, QString>> lookups;  // name -> value
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.title; }

class HandOver : public ::testing::TestWithParam<HandOverCase> {
protected:
  void SetUp() override {
    host_ = connectRaw("tarvo");
    execRaw(host_.get(), "delete from tarvo.tarvo_session");
    module_ = std::make_unique<TDataModule_Library>();
    DataModule_Library = module_.get();
  }
  void TearDown() override {
    DataModule_Library = nullptr;
    module_.reset();
  }
  void insert(const Row& r) { insertSessionRow(host_.get(), r.name, r.value, r.position); }
  PgConnPtr host_;
  std::unique_ptr<TDataModule_Library> module_;
};

TEST_P(HandOver, BuildsTheParameterListFromTheRows) {
  const HandOverCase& c = GetParam();
  for (const Row& r : c.rows) insert(r);
  // Rows of another session are invisible and untouched.
  PgConnPtr other = connectRaw("tarvo");
  execRaw(other.get(),
          "insert into tarvo.tarvo_session (name, c_value, n_value) "
          "values ('*BDE*LANGUAGE', '3', 0)");

  HandOverConnection(*module_, host_.get());

  Database& db = module_->Database1;
  EXPECT_EQ(db.handle(), host_.get());
  EXPECT_TRUE(db.isAdopted());
  EXPECT_EQ(db.params().lines(), c.expectedLines);
  EXPECT_EQ(module_->siLangDispatcher_Main.activeLanguage(), c.expectedLanguage);
  for (const auto& [name, value] : c.lookups)
    EXPECT_EQ(db.params().value(name).value_or(QStringLiteral("<absent>")), value) << name.toStdString();
  // Only the hand-over rows are taken; anything else the host stored stays.
  int foreign = 0;
  for (const Row& r : c.rows) foreign += r.name.rfind("*BDE*", 0) == 0 ? 0 : 1;
  EXPECT_EQ(scalarRaw(host_.get(), "select count(*) from tarvo.tarvo_session"), std::to_string(foreign));
  EXPECT_EQ(scalarRaw(other.get(), "select count(*) from tarvo.tarvo_session"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HandOver,
    ::testing::Values(
        HandOverCase{"none", {}, {}, 1, {{"LANGUAGE", "<absent>"}}},
        HandOverCase{"prefix twice", {{"*BDE*A*BDE*B", "x", 1}}, {"AB=x"}, 1, {{"ab", "x"}}},
        HandOverCase{"equals inside the value",
                     {{"*BDE*SERVER NAME", "host=a port=5", 1}},
                     {"SERVER NAME=host=a port=5"},
                     1,
                     {{"server name", "host=a port=5"}}},
        HandOverCase{
            "line break inside the value", {{"*BDE*X", "one\r\nY=two", 1}}, {"X=one", "Y=two"}, 1, {{"Y", "two"}}},
        HandOverCase{"two rows of one name, lower position wins",
                     {{"*BDE*DEFAULT COMPANY", "7", 2}, {"*BDE*DEFAULT COMPANY", "3", 1}},
                     {"DEFAULT COMPANY=3", "DEFAULT COMPANY=7"},
                     1,
                     {{"DEFAULT COMPANY", "3"}}},
        HandOverCase{"language 2", {{"*BDE*LANGUAGE", "2", 1}}, {"LANGUAGE=2"}, 2, {}},
        HandOverCase{"language not a number", {{"*BDE*LANGUAGE", "pt", 1}}, {"LANGUAGE=pt"}, 1, {}},
        HandOverCase{"rows without the prefix are not ours",
                     {{"LANGUAGE", "2", 1}, {"*BDE*USER NAME", "u", 2}},
                     {"USER NAME=u"},
                     1,
                     {}}),
    [](const auto& info) {
      std::string n = info.param.title;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(HandOverAgain, WithoutNewRowsEmptiesTheListAndFallsBackToLanguage1) {
  PgConnPtr host = connectRaw("tarvo");
  execRaw(host.get(), "delete from tarvo.tarvo_session");
  execRaw(host.get(),
          "insert into tarvo.tarvo_session (name, c_value, n_value) "
          "values ('*BDE*LANGUAGE', '3', 1)");
  TDataModule_Library module;
  HandOverConnection(module, host.get());
  ASSERT_EQ(module.siLangDispatcher_Main.activeLanguage(), 3);
  HandOverConnection(module, host.get());
  EXPECT_TRUE(module.Database1.params().isEmpty());
  EXPECT_EQ(module.siLangDispatcher_Main.activeLanguage(), 1);
  EXPECT_EQ(module.Database1.handle(), host.get());
}


// A host holding an ODBC connection hands over its SQLHDBC as it would a PGconn*: the library
// tells the two apart, reads the rows through it, and refuses a handle that is not what the
// DRIVER row says; the host's handle stays open and usable either way.
TEST(HandOverOdbc, TheHandleIsToldApartAndMustBeWhatTheDriverRowSays) {
  struct Case {
    const char* title;
    bool odbc;
    const char* driverRow;  // null: no row
    bool accepted;
  };
  const Case cases[] = {{"odbc, no row", true, nullptr, true},     {"odbc, row ODBC", true, "ODBC", true},
                        {"odbc, row LIBPQ", true, "LIBPQ", false}, {"libpq, row ODBC", false, "odbc", false},
                        {"libpq, row libpq", false, "libpq", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::unique_ptr<TestSession> host = c.odbc ? TestSession::connectOdbc() : TestSession::connect();
    ASSERT_EQ(host->isOdbc(), c.odbc);
    host->exec("delete from tarvo.tarvo_session");
    host->exec("insert into tarvo.tarvo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    if (c.driverRow)
      host->exec(std::string("insert into tarvo.tarvo_session (name, c_value, n_value) values ('*BDE*DRIVER', '") +
                 c.driverRow + "', 2)");
    {
      TDataModule_Library module;
      if (c.accepted) {
        HandOverConnection(module, host->handle());
        Database& db = module.Database1;
        EXPECT_TRUE(db.isAdopted());
        EXPECT_EQ(db.connection()->nativeHandle(), host->handle());
        EXPECT_EQ(db.connection()->driver(), c.odbc ? Connection::Driver::Odbc : Connection::Driver::Libpq);
        EXPECT_EQ(module.siLangDispatcher_Main.activeLanguage(), 2);
      } else {
        EXPECT_THROW(HandOverConnection(module, host->handle()), ConnectionUnavailable);
        EXPECT_FALSE(module.Database1.connected());
      }
    }
    // Read and deleted through the handle, which is still the host's.
    EXPECT_TRUE(host->usable());
    EXPECT_EQ(host->scalar("select count(*) from tarvo.tarvo_session"), "0");
  }
}
}
}
