// Server lookups and the hand-over reader, on the stand-in database.
#include "U_TARVO.h"

#include "TDataModule_Library.h"
#include "DataTestSupport.h"
#include "ParameterList.h"
#include "StatementLog.h"

#include <functional>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
namespace t = tarvo::test;

namespace {

DeploymentSettings demoUser() {
  DeploymentSettings s;
  s.user = "tarvo_demo";
  s.rolePassword = "R0LEPASSWORDFORTESTS123456789";
  return s;
}

class LookupTest : public testing::Test {
protected:
  QTemporaryDir dir;
  TDataModule_Library module{dir.path(), demoUser()};
  Database& db = module.Database1;
};

TEST(NomeEmpresaWithoutDatabase, AllCompaniesNeedNoQuery) {
  ASSERT_EQ(Database::byName("Data_Base"), nullptr);  // any query would fail
  EXPECT_EQ(NomeEmpresa(0), "<Todas>");
  EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
}

TEST_F(LookupTest, NomeEmpresaUpperCasesOnlyAsciiLetters) {
  db.startTransaction();
  Query q(db);
  q.addLine("insert into tarvo_fis.empresa (codigo_empresa, razao_social) values (:c, :r)");
  q.setFloat("c", 987654);
  q.setString("r", "ação & cia. ltda - é");
  q.execute();
  EXPECT_EQ(NomeEmpresa(987654), "AçãO & CIA. LTDA - é");
  EXPECT_EQ(NomeEmpresa(987655), "");
  db.rollback();
}

TEST_F(LookupTest, EmpresaAtualFollowsTheSession) {
  module.SetEmpresa(5);
  EXPECT_EQ(EmpresaAtual(), 5);
  Query q(db);
  q.addLine("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:e); END;");
  q.setNull("e", ParamType::Float);
  q.execute();
  EXPECT_EQ(EmpresaAtual(), 0);
}

TEST_F(LookupTest, DataHoraServidorReadsTheServerClock) {
  const QDateTime before = QDateTime::currentDateTime();
  EXPECT_LE(std::abs(DataHoraServidor().secsTo(before)), 5);
  Query q(db);
  q.addLine("BEGIN TARVO.DESLOCA_SYSDATE(:minutos); END;");
  q.setFloat("minutos", 180);
  q.execute();
  const QDateTime shifted = DataHoraServidor();
  EXPECT_LE(std::abs(shifted.secsTo(QDateTime::currentDateTime().addSecs(180 * 60))), 5)
      << shifted.toString(Qt::ISODate).toStdString();
}

// The exact statements the lookups send, read back from the statement log.
TEST_F(LookupTest, EachLookupSendsItsExactStatement) {
  struct Case {
    const char* title;
    std::function<void()> call;
    std::string text;
    QStringList values;  // bound values as the log shows them
  };
  const std::vector<Case> cases = {
      {"NomeEmpresa",
       [] { NomeEmpresa(1); },
       "select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
       {QStringLiteral("EMPRESA=1 (float)")}},  // parameter names are case-blind, logged upper-case
      {"NomeEmpresa for all companies", [] { NomeEmpresa(0); }, "", {}},
      {"EmpresaAtual", [] { EmpresaAtual(); }, "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual", {}},
      {"DataHoraServidor", [] { DataHoraServidor(); }, "SELECT SYSDATE \"Data\" FROM DUAL", {}},
  };
  db.open();  // its after-connect steps are not the lookups' own statements
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    StatementLog::instance().startCapture();
    c.call();
    const auto sent = StatementLog::instance().takeCaptured();
    if (c.text.empty()) {
      EXPECT_TRUE(sent.empty()) << "no statement at all";
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].oracleText.toStdString(), c.text);
    EXPECT_EQ(sent[0].boundValues.join(", ").toStdString(), c.values.join(", ").toStdString());
  }
}

// ---- hand-over rows --------------------------------------------------------------------

struct SessionRow {
  const char* name;
  const char* value;  // nullptr: null
  double position;
};

struct HandOverCase {
  const char* label;
  std::vector<SessionRow> rows;
  const char* text;
};

void PrintTo(const HandOverCase& row, std::ostream* os) { *os << row.label; }

const std::vector<HandOverCase> kHandOver = {
    {"no_rows", {}, ""},
    {"in_position_order",
     {{"*BDE*DEFAULT COMPANY", "7", 2}, {"*BDE*LANGUAGE", "2", 1}},
     "LANGUAGE=2\r\nDEFAULT COMPANY=7\r\n"},
    {"prefix_twice", {{"*BDE*A*BDE*B", "x", 1}}, "AB=x\r\n"},
    {"equals_in_value", {{"*BDE*SERVER NAME", "host=a port=5", 1}}, "SERVER NAME=host=a port=5\r\n"},
    {"line_break_in_value", {{"*BDE*X", "a\r\nb", 1}}, "X=a\r\nb\r\n"},
    {"same_name_twice", {{"*BDE*X", "second", 2}, {"*BDE*X", "first", 1}}, "X=first\r\nX=second\r\n"},
    {"null_value", {{"*BDE*X", nullptr, 1}}, "X=\r\n"},
    {"other_rows_left_alone",
     {{"OUTRO", "v", 1}, {"x*BDE*Y", "v", 2}, {"*bde*Z", "v", 3}, {"*BDE*K", "w", 4}},
     "K=w\r\n"},
};

class HandOverTable : public LookupTest, public testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTable, ReadsAndDeletesTheRows) {
  Query ins(db);
  ins.addLine("insert into tarvo.tarvo_session (name, c_value, n_value) values (:n, :c, :p)");
  for (const SessionRow& r : GetParam().rows) {
    ins.setString("n", r.name);
    if (r.value)
      ins.setString("c", r.value);
    else
      ins.setNull("c", tarvo::ParamType::String);
    ins.setFloat("p", r.position);
    ins.execute();
  }
  const int others = int(std::count_if(GetParam().rows.begin(), GetParam().rows.end(),
                                       [](const SessionRow& r) { return !QString(r.name).startsWith("*BDE*"); }));
  const QString text = LeParametrosSessao();
  EXPECT_EQ(text.toStdString(), GetParam().text);
  EXPECT_EQ(t::scalar(db, "select count(*) from tarvo.tarvo_session where name like '*BDE*%'"), "0");
  EXPECT_EQ(t::scalar(db, "select count(*) from tarvo.tarvo_session"), QString::number(others));
}

INSTANTIATE_TEST_SUITE_P(LeParametrosSessao, HandOverTable, testing::ValuesIn(kHandOver),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LookupTest, TheFirstOfTwoLinesWinsAndLineBreaksSplitParameters) {
  Query ins(db);
  ins.addLine("insert into tarvo.tarvo_session (name, c_value, n_value) values (:n, :c, :p)");
  const std::vector<SessionRow> rows = {{"*BDE*LANGUAGE", "3", 2},
                                        {"*BDE*language", "x", 9},
                                        {"*BDE*LANGUAGE", "2", 1},
                                        {"*BDE*NOTE", "a\r\nDEFAULT COMPANY=9", 3}};
  for (const SessionRow& r : rows) {
    ins.setString("n", r.name);
    ins.setString("c", r.value);
    ins.setFloat("p", r.position);
    ins.execute();
  }
  ParameterList p;
  p.setText(LeParametrosSessao());
  EXPECT_EQ(p.value("Language"), "2");
  EXPECT_EQ(p.value("DEFAULT COMPANY"), "9");
  EXPECT_EQ(p.lines().size(), 5);  // LANGUAGE twice, NOTE split in two, language
}

}
