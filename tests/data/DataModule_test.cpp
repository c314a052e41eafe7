// The data module: own connection with its after-connect steps, adoption, SetEmpresa and
// the localizer file.
#include "TDataModule_Library.h"
#include "DataTestSupport.h"
#include "DatabaseError.h"
#include "U_TARVO.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
namespace t = tarvo::test;

namespace {

const char* const kRolePassword = "R0LEPASSWORDFORTESTS123456789";

DeploymentSettings demoUser() {
  DeploymentSettings s;
  s.user = "tarvo_demo";  // gets its rights only through SET ROLE TARVO_USER
  s.rolePassword = kRolePassword;
  return s;
}

QString emptyDir() {
  static QTemporaryDir dir;
  return dir.path();
}

QString companyOfSession(Database& db) { return t::scalar(db, "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"); }

// ---- after connect ---------------------------------------------------------------------

struct CompanyRow {
  const char* label;
  const char* defaultCompany;  // nullptr: parameter absent
  const char* sessionCompany;
};

void PrintTo(const CompanyRow& row, std::ostream* os) { *os << row.label; }

class DefaultCompanyTable : public testing::TestWithParam<CompanyRow> {};

TEST_P(DefaultCompanyTable, OwnConnectSetsRoleNlsAndCompany) {
  TDataModule_Library module(emptyDir(), demoUser());
  ParameterList p = module.Database1.params();
  QStringList lines = p.lines();
  lines.removeIf([](const QString& l) { return l.startsWith("DEFAULT COMPANY="); });
  p.setLines(lines);
  if (GetParam().defaultCompany) p.setValue("DEFAULT COMPANY", GetParam().defaultCompany);
  module.Database1.setParams(p);

  t::LogCapture log;
  EXPECT_EQ(companyOfSession(module.Database1), GetParam().sessionCompany);
  EXPECT_EQ(t::scalar(module.Database1, "select current_user from dual"), "tarvo_user");
  EXPECT_EQ(t::scalar(module.Database1, "select current_setting('tarvo.nls_date_format') from dual"), "DD/MM/YYYY");

  const auto entries = log.entries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].oracleText, "SET ROLE TARVO_USER IDENTIFIED BY ********");
  EXPECT_EQ(entries[1].oracleText, "BEGIN TARVO.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(entries[2].oracleText, "BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;");
  EXPECT_EQ(entries[2].boundValues, QStringList{QString("EMPRESA=%1 (float)").arg(GetParam().sessionCompany)});
  for (const auto& e : entries) EXPECT_FALSE(e.oracleText.contains(kRolePassword));
}

INSTANTIATE_TEST_SUITE_P(AfterConnect, DefaultCompanyTable,
                         testing::Values(CompanyRow{"configured", "1", "1"}, CompanyRow{"absent", nullptr, "1"},
                                         CompanyRow{"empty", "", "1"}, CompanyRow{"not_a_number", "abc", "1"},
                                         CompanyRow{"seven", "7", "7"}, CompanyRow{"decimal_point", "2.5", "2.5"},
                                         CompanyRow{"decimal_comma", "2,5", "2.5"},
                                         CompanyRow{"comma_is_never_a_thousands_separator", "1,000", "1"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AfterConnect, AFailingStepStopsThereAndTheConnectionStaysOpen) {
  t::execRaw(t::connectRaw().get(),
             "do $$ begin if not exists (select 1 from pg_roles where rolname = 'tarvo_data_intruso') then "
             "create role tarvo_data_intruso login; end if; end $$");
  DeploymentSettings s = demoUser();
  s.user = "tarvo_data_intruso";  // not granted TARVO_USER
  TDataModule_Library module(emptyDir(), s);
  t::LogCapture log;
  try {
    EmpresaAtual();
    FAIL() << "the role must be refused";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.sqlstate(), "42501");
  }
  EXPECT_TRUE(module.Database1.connected());
  // The role statement, then the lookup that caused the connect, failing with it; neither
  // the NLS routine nor the company ran.
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].oracleText, "SET ROLE TARVO_USER IDENTIFIED BY ********");
  EXPECT_TRUE(entries[0].outcome.contains("42501"));
  EXPECT_EQ(entries[1].oracleText, "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual");
  EXPECT_EQ(
      t::scalar(module.Database1, "select coalesce(current_setting('tarvo.codigo_empresa', true), '-') from dual"),
      "-");
}

// A role password that is missing, or that would change the role statement, is refused with
// a text naming the setting, before any statement reaches the server; the value is never told.
TEST(AfterConnect, AnUnusableRolePasswordIsRefusedBeforeAnyStatement) {
  struct Row {
    const char* label;
    const char* password;
    const char* says;
  };
  for (const Row& row : {Row{"missing", "", "não está configurada"}, Row{"blanks", "  \t", "não está configurada"},
                         Row{"statement after it", "ABC; DROP ROLE X", "só pode ter letras"},
                         Row{"quote", "AB'C", "só pode ter letras"}, Row{"accent", "SENHAÇ", "só pode ter letras"},
                         // Accepted by the server here, refused by Oracle, which reads it as a name.
                         Row{"digit first", "9SENHAPAPEL", "começar com uma letra"},
                         Row{"reserved word", "Identified", "palavra reservada"},
                         Row{"longer than 30", "SENHAPAPEL0123456789012345678901", "no máximo 30"}}) {
    SCOPED_TRACE(row.label);
    DeploymentSettings s = demoUser();
    s.rolePassword = QString::fromUtf8(row.password);
    TDataModule_Library module(emptyDir(), s);
    t::LogCapture log;
    try {
      EmpresaAtual();
      ADD_FAILURE() << "no error";
    } catch (const DeploymentSettingError& e) {
      const QString text = QString::fromUtf8(e.what());
      EXPECT_TRUE(text.startsWith(QStringLiteral("A senha do papel TARVO_USER "))) << e.what();
      EXPECT_TRUE(text.contains(QString::fromUtf8(row.says))) << e.what();
      EXPECT_TRUE(text.contains(QStringLiteral("TARVO_ROLE_PASSWORD")) &&
                  text.contains(QStringLiteral("role_password")));
      const QString password = QString::fromUtf8(row.password).trimmed();
      if (!password.isEmpty()) {
        EXPECT_FALSE(text.contains(password));
      }
    }
    // Only the lookup that caused the connect is logged, with the refusal: no role statement.
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].oracleText, "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual");
    EXPECT_TRUE(entries[0].outcome.contains(QStringLiteral("TARVO_ROLE_PASSWORD")));
    EXPECT_EQ(t::scalar(module.Database1, "select current_user from dual"), "tarvo_demo");
  }
}

TEST(DataModule, SetEmpresaChangesTheSessionCompany) {
  TDataModule_Library module(emptyDir(), demoUser());
  module.SetEmpresa(42);
  EXPECT_EQ(EmpresaAtual(), 42);
  module.SetEmpresa(3);
  EXPECT_EQ(companyOfSession(module.Database1), "3");
}

TEST(DataModule, AdoptionRunsNoAfterConnectAndLeavesTheHostOpen) {
  t::PgConnPtr host = t::connectRaw();
  {
    TDataModule_Library module(emptyDir(), demoUser());
    module.Database1.adopt(host.get());
    t::LogCapture log;
    EXPECT_EQ(EmpresaAtual(), 0);  // the host never set a company here
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(t::scalarRaw(host.get(), "select current_user"), "tarvo");
  }
  EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK);
  EXPECT_EQ(t::scalarRaw(host.get(), "select 1"), "1");
}

TEST(DataModule, ConfiguredParametersAndDispatcher) {
  DeploymentSettings s = demoUser();
  s.server = "tarvo_servico";
  s.password = "senha do usuario";
  TDataModule_Library module(emptyDir(), s);
  const ParameterList& p = module.Database1.params();
  const QStringList expected = {"SERVER NAME=tarvo_servico",
                                "NET PROTOCOL=TNS",
                                "OPEN MODE=READ/WRITE",
                                "SCHEMA CACHE SIZE=8",
                                "LANGDRIVER=BLLT1PT0",
                                "SQLQRYMODE=SERVER",
                                "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
                                "SCHEMA CACHE TIME=-1",
                                "MAX ROWS=-1",
                                "BATCH COUNT=200",
                                "ENABLE SCHEMA CACHE=FALSE",
                                "SCHEMA CACHE DIR=",
                                "ENABLE BCD=FALSE",
                                "ENABLE INTEGERS=FALSE",
                                "LIST SYNONYMS=NONE",
                                "ROWSET SIZE=20",
                                "BLOBS TO CACHE=6144",
                                "BLOB SIZE=8192",
                                "USER NAME=tarvo_demo",
                                "PASSWORD=senha do usuario",
                                "DEFAULT COMPANY=1"};
  EXPECT_EQ(p.lines(), expected);
  EXPECT_EQ(p.value("server name"), "tarvo_servico");  // looked up without regard to case
  EXPECT_FALSE(module.Database1.connected());
  EXPECT_EQ(Database::byName("data_base"), &module.Database1);
  EXPECT_EQ(module.siLangDispatcher_Main.activeLanguage(), 1);
  EXPECT_EQ(module.siLangDispatcher_Main.languages(), QStringList({"Portuguese", "Spanish", "English"}));
}

// ---- localizer -------------------------------------------------------------------------

TEST(Localizer, NoFileLeavesTheBuiltInTexts) {
  TDataModule_Library module(emptyDir(), demoUser());
  EXPECT_FALSE(module.cxLocalizer.active());
  EXPECT_EQ(module.cxLocalizer.translate("GridNoDataInfoText", "<No data to display>"), "<No data to display>");
}

TEST(Localizer, LoadsTheSecondLanguageOfTheFileNextToTheExecutable) {
  QTemporaryDir dir;
  QFile f(dir.filePath("traducaodevexpress.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      "; translations\r\n"
      "[English]\r\n"
      "GridNoDataInfoText=<No data to display>\r\n"
      "[Portugu\xc3\xaas (Brasil)]\r\n"
      "GridNoDataInfoText=<N\xc3\xa3o h\xc3\xa1 dados para exibir>\r\n"
      "ReportPage=P\xc3\xa1gina\\nseguinte = 2\r\n");
  f.close();
  TDataModule_Library module(dir.path(), demoUser());
  EXPECT_TRUE(module.cxLocalizer.active());
  EXPECT_EQ(module.cxLocalizer.languageIndex(), 1);
  EXPECT_EQ(module.cxLocalizer.languages(), QStringList({"English", "Português (Brasil)"}));
  EXPECT_EQ(module.cxLocalizer.translate("gridnodatainfotext", "x"), "<Não há dados para exibir>");
  EXPECT_EQ(module.cxLocalizer.translate("ReportPage", "x"), "Página\nseguinte = 2");
  EXPECT_EQ(module.cxLocalizer.translate("Unknown", "padrão"), "padrão");
}

}
