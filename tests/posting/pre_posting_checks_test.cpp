// The pre-posting checks against the real schema: invalid accounts, blocking closings, the
// finding written for a closing and what the check leaves in the inconsistency table.
#include "Database.h"
#include "DatabaseError.h"
#include "PrePostingChecks.h"
#include "Query.h"
#include "StatementLog.h"
#include "TestEnvironment.h"

#include <QDate>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

constexpr double kCompany = 9301;  // the company under check
constexpr double kOther = 9302;    // another company with the same kinds of rows

const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values
  (9301, 'TESTE CHECAGEM'), (9302, 'TESTE OUTRA');
)SQL";

const char* const kCaseRemoval = R"SQL(
delete from tarvo_fis.conta_contabil where codigo_empresa in (9301, 9302);
delete from tarvo_fis.encerramento_exercicio where id_encerramento_exercicio between 930100 and 930299;
delete from tarvo_fis.configuracao_exercicio where id_configuracao_exercicio between 930100 and 930299;
)SQL";

const char* const kFixtureRemoval = R"SQL(
delete from tarvo_fis.empresa where codigo_empresa in (9301, 9302);
)SQL";

// A role that may read the fiscal years but not touch the inconsistency table.
const char* const kReadOnlyRole = R"SQL(
do $$ begin create role teste_checagem_leitura nologin;
exception when duplicate_object then null; end $$;
grant usage on schema tarvo, tarvo_fis to teste_checagem_leitura;
grant select on tarvo_fis.configuracao_exercicio, tarvo_fis.encerramento_exercicio,
  tarvo_fis.conta_contabil to teste_checagem_leitura;
)SQL";

const char* const kReadOnlyRoleRemoval = R"SQL(
do $$ begin
  if exists (select 1 from pg_roles where rolname = 'teste_checagem_leitura') then
    drop owned by teste_checagem_leitura;
    drop role teste_checagem_leitura;
  end if;
end $$;
)SQL";

const QString kClosingMessage = QStringLiteral(
    "Existe um processamento de encerramento do exercício nessa data que impede de processar "
    "a contabilidade. E necessário cancela-lo para prosseguir com a operação.");

class PrePostingChecksTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Its companies are in the demo database's lists while it runs.
    fixtureLock_ = test::holdDemoDatabase();
    auto c = test::connectRaw();
    test::execRaw(c.get(), kCaseRemoval);
    test::execRaw(c.get(), kFixtureRemoval);
    test::execRaw(c.get(), kFixture);
    database_ = new Database(QStringLiteral("Data_Base"));
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
    auto c = test::connectRaw();
    test::execRaw(c.get(), kCaseRemoval);
    test::execRaw(c.get(), kFixtureRemoval);
    test::execRaw(c.get(), kReadOnlyRoleRemoval);
    fixtureLock_.reset();
  }

  void TearDown() override {
    run("reset role");
    run("BEGIN tarvo.desloca_sysdate(0); END;");
    test::execRaw(raw.get(), kCaseRemoval);
  }

  // A statement on the checks' own connection (its session holds the inconsistency rows).
  static void run(const QString& sql) {
    Query q(*database_);
    q.setSql({sql});
    q.execute();
  }
  static std::vector<std::vector<QString>> rowsOf(const QString& sql) {
    Query q(*database_);
    q.setSql({sql});
    q.open();
    std::vector<std::vector<QString>> rows;
    for (; !q.eof(); q.next()) {
      std::vector<QString> row;
      for (int c = 0; c < q.fieldCount(); ++c)
        row.push_back(q.field(c).isNull() ? QStringLiteral("<null>") : q.field(c).asString());
      rows.push_back(row);
    }
    return rows;
  }
  static int findings() {
    return rowsOf(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao"))
        .front()
        .front()
        .toInt();
  }
  static void addFinding(const char* text) {
    run(QStringLiteral("insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, "
                       "descricao_erro) values (1, '%1')")
            .arg(QString::fromUtf8(text)));
  }

  test::PgConnPtr raw = test::connectRaw();
  PrePostingChecks checks{*database_};

  static inline Database* database_ = nullptr;
  static inline test::PgConnPtr fixtureLock_;
};

// ---- Invalid structures -------------------------------------------------------------------

struct Account {
  double company;
  const char* classification;
  int valid;
  int active;
};

struct InvalidStructureCase {
  const char* name;
  std::vector<Account> accounts;
  bool expected;
};

TEST_F(PrePostingChecksTest, OnlyActiveAccountsMarkedInvalidCount) {
  const std::vector<InvalidStructureCase> cases = {
      {"no account at all", {}, false},
      {"all valid", {{kCompany, "1", 1, 1}, {kCompany, "1.1", 1, 1}}, false},
      {"invalid but inactive", {{kCompany, "1", 1, 1}, {kCompany, "1.1", 0, 0}}, false},
      {"one active invalid", {{kCompany, "1", 1, 1}, {kCompany, "1.1", 0, 1}}, true},
      {"only inactive ones invalid, several", {{kCompany, "1", 0, 0}, {kCompany, "2", 0, 0}}, false},
      {"another company's invalid account", {{kCompany, "1", 1, 1}, {kOther, "1", 0, 1}}, false},
  };
  int code = 930100;
  for (const InvalidStructureCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::execRaw(raw.get(), kCaseRemoval);
    for (const Account& a : c.accounts)
      test::execRaw(raw.get(),
                    "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, "
                    "classificacao, descricao, nivel, estrutura_valida, ativa) values (" +
                        std::to_string(++code) + ", " + std::to_string(int(a.company)) + ", '" + a.classification +
                        "', 'CONTA', 1, " + std::to_string(a.valid) + ", " + std::to_string(a.active) + ")");
    EXPECT_EQ(checks.ExisteContaEstruturaInvalida(kCompany), c.expected);
  }
}

TEST_F(PrePostingChecksTest, AFailingCountReachesTheCaller) {
  test::execRaw(raw.get(), kReadOnlyRole);
  run(QStringLiteral("revoke select on tarvo_fis.conta_contabil from teste_checagem_leitura"));
  run(QStringLiteral("set role teste_checagem_leitura"));
  EXPECT_THROW(checks.ExisteContaEstruturaInvalida(kCompany), DatabaseError);
}

// ---- Closings -----------------------------------------------------------------------------

struct FiscalYear {
  int id;
  const char* identifier;
  const char* start;
  const char* end;
  double company = kCompany;
};

struct Closing {
  int fiscalYear;
  const char* dated;
  const char* cancelled = nullptr;
};

struct ClosingCase {
  const char* name;
  std::vector<FiscalYear> years;
  std::vector<Closing> closings;
  QDate from, to;
  std::set<QString> blockedBy;  // empty: posting is allowed
};

QDate d(int y, int m, int day) { return QDate(y, m, day); }

std::vector<ClosingCase> closingCases() {
  const FiscalYear y2030{930101, "2030", "2030-01-01", "2030-12-31"};
  const FiscalYear y2031{930102, "2031", "2031-01-01", "2031-12-31"};
  return {
      {"no closing", {y2030}, {}, d(2030, 3, 1), d(2030, 3, 31), {}},
      {"closing inside the period", {y2030}, {{930101, "2030-03-15"}}, d(2030, 3, 1), d(2030, 3, 31), {"2030"}},
      {"closing inside the period, cancelled",
       {y2030},
       {{930101, "2030-03-15", "2030-04-01"}},
       d(2030, 3, 1),
       d(2030, 3, 31),
       {}},
      {"closing of an overlapping year, dated after the period",
       {y2030},
       {{930101, "2030-12-31"}},
       d(2030, 3, 1),
       d(2030, 3, 31),
       {"2030"}},
      {"cancelled closing of an overlapping year",
       {y2030},
       {{930101, "2030-12-31", "2031-01-10"}},
       d(2030, 3, 1),
       d(2030, 3, 31),
       {}},
      {"closed year ending on the start date",
       {y2030},
       {{930101, "2030-12-31"}},
       d(2030, 12, 31),
       d(2031, 1, 31),
       {"2030"}},
      {"closed year starting on the end date",
       {y2031},
       {{930102, "2031-12-31"}},
       d(2030, 12, 1),
       d(2031, 1, 1),
       {"2031"}},
      {"closed year ending the day before the period",
       {y2030},
       {{930101, "2030-12-31"}},
       d(2031, 1, 1),
       d(2031, 1, 31),
       {}},
      {"closing dated outside its own year, outside the period",
       {y2030},
       {{930101, "2032-01-05"}},
       d(2030, 3, 1),
       d(2030, 3, 31),
       {}},
      {"closing of a year that does not overlap, dated inside the period",
       {y2030},
       {{930101, "2031-02-10"}},
       d(2031, 2, 1),
       d(2031, 2, 28),
       {"2030"}},
      {"another company's closed year",
       {{930103, "2030-O", "2030-01-01", "2030-12-31", kOther}},
       {{930103, "2030-03-15"}},
       d(2030, 3, 1),
       d(2030, 3, 31),
       {}},
      {"two closed years overlapping the period",
       {y2030, y2031},
       {{930101, "2030-12-31"}, {930102, "2031-12-31"}},
       d(2030, 12, 1),
       d(2031, 1, 31),
       {"2030", "2031"}},
      {"one day, the closing's own day", {y2030}, {{930101, "2030-06-30"}}, d(2030, 6, 30), d(2030, 6, 30), {"2030"}},
  };
}

void insertClosings(PGconn* raw, const ClosingCase& c) {
  for (const FiscalYear& y : c.years)
    test::execRaw(raw,
                  "insert into tarvo_fis.configuracao_exercicio (id_configuracao_exercicio, "
                  "identificador, data_inicio, data_final, situacao, codigo_empresa) values (" +
                      std::to_string(y.id) + ", '" + y.identifier + "', '" + y.start + "', '" + y.end + "', 'E', " +
                      std::to_string(int(y.company)) + ")");
  int id = 930200;
  for (const Closing& cl : c.closings)
    test::execRaw(raw,
                  "insert into tarvo_fis.encerramento_exercicio (id_encerramento_exercicio, "
                  "id_configuracao_exercicio, data_base, data_cancelamento) values (" +
                      std::to_string(++id) + ", " + std::to_string(cl.fiscalYear) + ", '" + cl.dated + "', " +
                      (cl.cancelled ? "'" + std::string(cl.cancelled) + "'" : std::string("null")) + ")");
}

TEST_F(PrePostingChecksTest, ClosingsBlockInsideThePeriodOrThroughAnOverlappingClosedYear) {
  for (const ClosingCase& c : closingCases()) {
    SCOPED_TRACE(c.name);
    test::execRaw(raw.get(), kCaseRemoval);
    insertClosings(raw.get(), c);
    addFinding("achado anterior 1");
    addFinding("achado anterior 2");

    const bool blocked = checks.VerificaEncerramentoExercicio(kCompany, c.from, c.to);

    EXPECT_EQ(blocked, !c.blockedBy.empty());
    const auto rows = rowsOf(
        QStringLiteral("select codigo_empresa, chave, especie, documento, descricao_erro, id_integracao_contabil "
                       "from tarvo_fis.inconsistencia_contabilizacao"));
    if (c.blockedBy.empty()) {
      EXPECT_TRUE(rows.empty()) << "the table keeps " << rows.size() << " rows";
      continue;
    }
    // Several blocking years still give one row, naming one of them.
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows.front();
    EXPECT_EQ(row[0], QStringLiteral("9301"));
    EXPECT_EQ(row[1], QStringLiteral("<null>"));
    EXPECT_EQ(row[2], QStringLiteral("<null>"));
    EXPECT_TRUE(c.blockedBy.count(row[3])) << row[3].toStdString();
    EXPECT_EQ(row[4], kClosingMessage);
    EXPECT_EQ(row[5], QStringLiteral("<null>"));
  }
}

TEST_F(PrePostingChecksTest, TheFindingIsDatedByTheServersClock) {
  insertClosings(raw.get(), closingCases()[1]);
  // The server's clock, for this session only, half an hour past the next midnight.
  const int minutes = std::stoi(test::scalarRaw(raw.get(),
                                                "select (ceil(extract(epoch from date_trunc('day', localtimestamp) + "
                                                "interval '1 day' - localtimestamp) / 60) + 30)::int"));
  run(QStringLiteral("BEGIN tarvo.desloca_sysdate(%1); END;").arg(minutes));
  const QDate serverDay = QDate::fromString(
      rowsOf(QStringLiteral("select to_char(trunc(sysdate), 'YYYY-MM-DD') from dual")).front().front(), Qt::ISODate);
  ASSERT_TRUE(serverDay.isValid());
  ASSERT_NE(serverDay, QDate::currentDate());

  ASSERT_TRUE(checks.VerificaEncerramentoExercicio(kCompany, d(2030, 3, 1), d(2030, 3, 31)));

  const auto rows = rowsOf(
      QStringLiteral("select to_char(data, 'YYYY-MM-DD HH24:MI:SS') from tarvo_fis.inconsistencia_contabilizacao"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().front(), serverDay.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
}

TEST_F(PrePostingChecksTest, TheDatesTravelAsADateAndADateTimeOneValueForBothOccurrences) {
  StatementLog::instance().startCapture();
  checks.VerificaEncerramentoExercicio(kCompany, d(2030, 3, 1), d(2030, 3, 31));
  const auto entries = StatementLog::instance().takeCaptured();
  ASSERT_EQ(entries.size(), 2u);  // the emptying, then the closing query
  EXPECT_TRUE(entries[0].oracleText.contains(QStringLiteral("Delete From tarvo_fis.inconsistencia_contabilizacao")));
  EXPECT_EQ(entries[1].boundValues.join(QStringLiteral(" | ")).toStdString(),
            "DATA_INICIAL=2030-03-01 (date) | DATA_FINAL=2030-03-31 00:00:00.000 (datetime) | "
            "CODIGO_EMPRESA=9301 (float)");
}

// The emptying and the finding may fail without changing the answer; the closing query may not.
TEST_F(PrePostingChecksTest, FailingEmptyingAndFindingAreIgnoredAFailingClosingQueryIsNot) {
  insertClosings(raw.get(), closingCases()[1]);
  addFinding("achado anterior");
  test::execRaw(raw.get(), kReadOnlyRole);
  run(QStringLiteral("set role teste_checagem_leitura"));

  EXPECT_TRUE(checks.VerificaEncerramentoExercicio(kCompany, d(2030, 3, 1), d(2030, 3, 31)));
  EXPECT_FALSE(checks.VerificaEncerramentoExercicio(kCompany, d(2029, 3, 1), d(2029, 3, 31)));

  run(QStringLiteral("reset role"));
  // Neither the delete nor the insert could run: the earlier finding is all there is.
  EXPECT_EQ(rowsOf(QStringLiteral("select descricao_erro from tarvo_fis.inconsistencia_contabilizacao")),
            (std::vector<std::vector<QString>>{{QStringLiteral("achado anterior")}}));

  run(QStringLiteral("revoke select on tarvo_fis.encerramento_exercicio from teste_checagem_leitura"));
  run(QStringLiteral("set role teste_checagem_leitura"));
  EXPECT_THROW(checks.VerificaEncerramentoExercicio(kCompany, d(2030, 3, 1), d(2030, 3, 31)), DatabaseError);
}

}  // namespace
