// tarvo-post stopped by a scheduler or a user mid-generation: SIGTERM, SIGINT and SIGHUP
// cancel the running statement on the server, and the database, the run record, the scope
// lock, the exit code and stderr all tell the same story; a second signal ends it at once.
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>

#include <chrono>
#include <thread>

using namespace tarvo::test;

namespace {

// 9701 posts one document whose two entries are each as slow to write as the session's
// tarvo_teste.atraso says; 9702's entries take 30 s each and its server swallows the first
// cancel, and any further interrupt it arrives as, for 30 s more: a cancel that takes its time.
const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values (9701, 'TESTE SINAL'), (9702, 'TESTE SINAL TEIMOSO');
insert into tarvo.empresas_permitidas (codigo_empresa) values (9701), (9702);
insert into tarvo_fis.origem (id_origem, descricao) values (1, 'Vendas') on conflict (id_origem) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1, 'Venda - total do documento'), (2, 'Venda - receita') on conflict (id_operacao) do nothing;
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa)
select e * 100 + c, e, cls, dsc, niv, 1, 1
  from (values (9701), (9702)) as emp(e),
       (values (1, '1', 'ATIVO', 1), (2, '1.1', 'CAIXA', 2), (3, '3', 'RECEITA', 1),
               (4, '3.1', 'VENDAS', 2)) as conta(c, cls, dsc, niv);
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito)
select e, 1, op, deb, cre
  from (values (9701), (9702)) as emp(e),
       lateral (values (1, e * 100 + 2, null::numeric), (2, null::numeric, e * 100 + 4)) as r(op, deb, cre);
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor) values
  (970101, 9701, null, 1, 'NF-e', 'T970101', '2025-03-10', 1, 80.00),
  (970101, 9701, null, 1, 'NF-e', 'T970101', '2025-03-10', 2, 80.00),
  (970201, 9702, null, 1, 'NF-e', 'T970201', '2025-03-10', 1, 90.00),
  (970201, 9702, null, 1, 'NF-e', 'T970201', '2025-03-10', 2, 90.00);
create function public.teste_sinal_lenta() returns trigger language plpgsql as $$
begin
  if new.codigo_empresa = 9702 then
    begin
      perform pg_sleep(30);
    exception when query_canceled then
      -- One cancel request may reach the backend as two interrupts, the second while the
      -- first is handled: every one of the next 30 s is swallowed.
      declare
        until timestamptz := clock_timestamp() + interval '30 seconds';
      begin
        while clock_timestamp() < until loop
          begin
            perform pg_sleep(extract(epoch from until - clock_timestamp())::float8);
          exception when query_canceled then
            null;
          end;
        end loop;
      end;
    end;
  else
    perform pg_sleep(coalesce(nullif(current_setting('tarvo_teste.atraso', true), ''), '0')::float8);
  end if;
  return new;
end $$;
create trigger teste_sinal_lenta before insert on tarvo_fis.lancamento_contabil
  for each row when (new.codigo_empresa in (9701, 9702)) execute function public.teste_sinal_lenta();
)SQL";

const char* const kFixtureRemoval = R"SQL(
drop trigger if exists teste_sinal_lenta on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_sinal_lenta();
delete from tarvo_fis.lancamento_contabil where codigo_empresa between 9700 and 9799;
delete from tarvo_fis.movimento where codigo_empresa between 9700 and 9799;
delete from tarvo_fis.regra_contabil where codigo_empresa between 9700 and 9799;
delete from tarvo_fis.conta_contabil where codigo_empresa between 9700 and 9799;
delete from tarvo.empresas_permitidas where codigo_empresa between 9700 and 9799;
delete from tarvo_fis.empresa where codigo_empresa between 9700 and 9799;
)SQL";

struct Outcome {
  int exitCode = -1;
  QString err;
  QJsonObject json;
};

class TarvoPostSignals : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The posting test programs share the demo database: one at a time.
    fixtureLock_ = holdDemoDatabase();
    auto c = connectRaw();
    execRaw(c.get(), kFixtureRemoval);
    execRaw(c.get(), kFixture);
  }
  static void TearDownTestSuite() {
    auto c = connectRaw();
    execRaw(c.get(), kFixtureRemoval);
    fixtureLock_.reset();
  }

  // tarvo-post posting March 2025 of the company, its entries `delay` seconds each; `more`
  // after the selection, `settings` for the session (PGOPTIONS).
  void start(QProcess& p, const char* company, const char* delay, const QStringList& more = {},
             const QString& settings = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo_demo"));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c tarvo_teste.atraso=") + QLatin1String(delay) +
                                                (settings.isEmpty() ? QString() : u' ' + settings));
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(kRolePassword));
    env.remove(QStringLiteral("TARVO_SETTINGS"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVO_POST_EXE),
            QStringList{QStringLiteral("--company"), QLatin1String(company), QStringLiteral("--from"),
                        QStringLiteral("01/03/2025"), QStringLiteral("--to"), QStringLiteral("31/03/2025"),
                        QStringLiteral("--json")} +
                more);
    ASSERT_TRUE(p.waitForStarted(10000));
  }

  static Outcome finish(QProcess& p) {
    Outcome o;
    EXPECT_TRUE(p.waitForFinished(60000)) << "tarvo-post did not end";
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.err = QString::fromUtf8(p.readAllStandardError());
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (out.startsWith('{')) o.json = QJsonDocument::fromJson(out).object();
    return o;
  }

  std::string query(const std::string& sql) { return scalarRaw(observer_.get(), sql); }

  // The backend of the company's running run, once it sleeps inside an entry's trigger.
  std::string generatingBackend(const char* company) {
    std::string pid;
    for (int i = 0; i < 1000; ++i) {
      pid = query(std::string("select r.session_pid from tarvo_ctb.posting_run r join pg_stat_activity a "
                              "on a.pid = r.session_pid where r.outcome = 'running' and r.codigo_empresa = ") +
                  company + " and a.wait_event = 'PgSleep'");
      if (!pid.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(pid.empty()) << "the generation never started";
    return pid;
  }

  // The entries of the company, their ids and contents.
  std::string entries(const char* company) {
    return query(std::string("select count(*) || ':' || coalesce(md5(string_agg(l::text, '|' order by l::text)), '') "
                             "from tarvo_fis.lancamento_contabil l where codigo_empresa = ") +
                 company);
  }

  static inline PgConnPtr fixtureLock_;
  PgConnPtr observer_ = connectRaw();
};

TEST_F(TarvoPostSignals, ASignalMidGenerationCancelsItRecordsCancelledAndExitsWithItsCode) {
  // Entries posted earlier: a generation replaces them, a cancelled one leaves them alone.
  execRaw(observer_.get(),
          "call tarvo_fis.pkg_contabilizacao$gera_contabilizacao(9701, 0, date '2025-03-01', "
          "timestamp '2025-03-31', 0)");
  const std::string before = entries("9701");
  ASSERT_EQ(before.substr(0, 2), "2:");
  struct Case {
    int signal;
    const char* name;
    int exitCode;
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM", 143}, Case{SIGINT, "SIGINT", 130}, Case{SIGHUP, "SIGHUP", 129}}) {
    SCOPED_TRACE(c.name);
    QProcess p;
    start(p, "9701", "30");  // no terminal, no --progress: the cancel still says why it ended
    ASSERT_FALSE(generatingBackend("9701").empty());
    ASSERT_EQ(::kill(pid_t(p.processId()), c.signal), 0);
    const auto sent = std::chrono::steady_clock::now();
    const Outcome o = finish(p);

    EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(20));  // not the 60 s of the generation
    EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.name) + QStringLiteral(" recebido: cancelando o processamento")))
        << o.err.toStdString();
    // The signal by name, never "the user": a scheduler sent it.
    const QString notice =
        QStringLiteral("Processamento cancelado pelo sinal %1. Nada foi contabilizado.").arg(QLatin1String(c.name));
    EXPECT_TRUE(o.err.contains(QStringLiteral("tarvo-post: ") + notice)) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("usuário"))) << o.err.toStdString();
    EXPECT_EQ(o.json.value("outcome").toString(), "cancelled");
    EXPECT_EQ(o.json.value("exit_code").toInt(), c.exitCode);
    EXPECT_EQ(o.json.value("message").toString(), notice);
    const qint64 runId = qint64(o.json.value("run_id").toDouble());
    EXPECT_EQ(query("select outcome || '|' || message from tarvo_ctb.posting_run_history where id_run = " +
                    std::to_string(runId)),
              std::string("cancelled|cancelado pelo sinal ") + c.name + "; nada foi contabilizado");
    EXPECT_EQ(query("select count(*) from tarvo_ctb.posting_scope where codigo_empresa = 9701"), "0");
    EXPECT_EQ(entries("9701"), before);
  }
}

// A simulation a signal cancelled says so: a simulation, by that signal.
TEST_F(TarvoPostSignals, ACancelledSimulationIsRecordedAsASimulationCancelledByItsSignal) {
  QProcess p;
  start(p, "9701", "30", {QStringLiteral("--simulate")});
  ASSERT_FALSE(generatingBackend("9701").empty());
  ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
  const Outcome o = finish(p);
  EXPECT_EQ(o.exitCode, 143) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QStringLiteral("tarvo-post: Simulação cancelada pelo sinal SIGTERM. Nada foi gravado.")))
      << o.err.toStdString();
  const qint64 runId = qint64(o.json.value("run_id").toDouble());
  EXPECT_EQ(query("select kind || '|' || outcome || '|' || message from tarvo_ctb.posting_run_history where id_run = " +
                  std::to_string(runId)),
            "simulation|cancelled|simulação cancelada pelo sinal SIGTERM; nada foi gravado");
}

// The server's statement time-out is no cancel of ours: a failure that names the time limit,
// in the summary, on stderr and in the record.
TEST_F(TarvoPostSignals, AStatementTimeOutReadsAsATimeLimitNotAsACancel) {
  const std::string before = entries("9701");
  QProcess p;
  start(p, "9701", "30", {}, QStringLiteral("-c statement_timeout=1500"));
  const Outcome o = finish(p);
  EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "failed");
  const QString said =
      QStringLiteral("tempo limite do servidor esgotado (statement_timeout): o servidor interrompeu a instrução");
  EXPECT_EQ(o.json.value("message").toString(), said);
  EXPECT_TRUE(o.err.contains(QStringLiteral("tarvo-post: ") + said)) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QStringLiteral("cancelad"))) << o.err.toStdString();
  EXPECT_TRUE(o.json.value("technical").toString().contains(QStringLiteral("SQLSTATE: 57014")));
  const qint64 runId = qint64(o.json.value("run_id").toDouble());
  EXPECT_EQ(query("select outcome || '|' || message from tarvo_ctb.posting_run_history where id_run = " +
                  std::to_string(runId)),
            "failed|" + said.toStdString());
  EXPECT_EQ(entries("9701"), before);
}

// A signal after the commit has nothing to cancel: the posting stays posted with its totals and
// its line count, in the summary and in the record. The totals read waits on a lock the test
// holds on the chart (which the view of the entries names) until the signal has come.
TEST_F(TarvoPostSignals, ASignalAfterTheCommitKeepsThePostingsTotalsAndLineCount) {
  PgConnPtr locker = connectRaw();
  execRaw(locker.get(), "begin");
  QProcess p;
  start(p, "9701", "1");
  const std::string backend = generatingBackend("9701");
  ASSERT_FALSE(backend.empty());
  // Queued behind the generation's own lock on the chart: granted once it commits, and from then
  // on the totals read waits for it.
  ASSERT_EQ(PQsendQuery(locker.get(), "lock table tarvo_fis.conta_contabil in access exclusive mode"), 1);
  bool waiting = false;
  for (int i = 0; i < 1000 && !waiting; ++i) {
    waiting = query("select count(*) from pg_stat_activity where pid = " + backend +
                    " and wait_event_type = 'Lock' and query like '%generated_entry%'") == "1";
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(waiting) << "the totals read never waited";
  EXPECT_EQ(query("select outcome from tarvo_ctb.posting_run where session_pid = " + backend +
                  " order by id_run desc limit 1"),
            "running");
  ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the signal handled before the lock goes
  while (PGresult* r = PQgetResult(locker.get())) PQclear(r);
  execRaw(locker.get(), "commit");
  const Outcome o = finish(p);

  EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "posted");
  EXPECT_TRUE(o.err.contains(QStringLiteral("SIGTERM recebido quando não havia mais o que cancelar")))
      << o.err.toStdString();
  EXPECT_EQ(o.json.value("entry_lines").toInt(), 2);
  EXPECT_EQ(o.json.value("journal_entries").toInt(), 1);
  EXPECT_DOUBLE_EQ(o.json.value("totals").toObject().value("debit").toDouble(), 80.0);
  const qint64 runId = qint64(o.json.value("run_id").toDouble());
  EXPECT_EQ(query("select outcome || '|' || entries || '|' || to_char(debit, 'FM990.00') || '|' || "
                  "to_char(credit, 'FM990.00') from tarvo_ctb.posting_run_history where id_run = " +
                  std::to_string(runId)),
            "posted|2|80.00|80.00");
  execRaw(observer_.get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9701");
}

TEST_F(TarvoPostSignals, ASecondSignalWhileCancellingEndsAtOnce) {
  QProcess p;
  start(p, "9702", "0");
  const std::string backend = generatingBackend("9702");
  ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
  // The server swallows this cancel and goes on: the command is cancelling.
  bool cancelling = false;
  QByteArray err;
  for (int i = 0; i < 500 && !cancelling; ++i) {
    p.waitForReadyRead(20);
    err += p.readAllStandardError();
    cancelling = err.contains("SIGTERM recebido: cancelando o processamento");
  }
  ASSERT_TRUE(cancelling) << err.toStdString();
  EXPECT_EQ(p.state(), QProcess::Running);
  ASSERT_EQ(::kill(pid_t(p.processId()), SIGINT), 0);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 130);
  err += p.readAllStandardError();
  EXPECT_TRUE(err.contains("tarvo-post: segundo sinal recebido: encerrando imediatamente.")) << err.toStdString();
  // What the server then does is its own affair; the test stops it so that nothing is left behind.
  execRaw(observer_.get(), "select pg_terminate_backend(" + backend + ")");
  for (int i = 0; i < 300 && query("select count(*) from pg_stat_activity where pid = " + backend) != "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(query("select outcome from tarvo_ctb.posting_run_history where session_pid = " + backend +
                  " and codigo_empresa = 9702 order by id_run desc limit 1"),
            "interrupted");
  EXPECT_EQ(entries("9702"), "0:");
}

}  // namespace

// The same cancel through the ODBC driver (SQLCancel from the waiting thread): the same exit,
// the same record, and the database left as through libpq.
TEST_F(TarvoPostSignals, ThroughOdbcACancelEndsAndLeavesTheDatabaseAsThroughLibpq) {
  execRaw(observer_.get(),
          "call tarvo_fis.pkg_contabilizacao$gera_contabilizacao(9701, 0, date '2025-03-01', "
          "timestamp '2025-03-31', 0)");
  const std::string before = entries("9701");
  std::string seen[2], client[2];
  for (int driver = 0; driver < 2; ++driver) {
    SCOPED_TRACE(driver ? "odbc" : "libpq");
    QProcess p;
    start(p, "9701", "30",
          driver ? QStringList{QStringLiteral("--odbc"), QString::fromStdString(odbcConnectionString("tarvo_demo"))}
                 : QStringList{});
    const std::string backend = generatingBackend("9701");
    ASSERT_FALSE(backend.empty());
    client[driver] = query("select application_name from pg_stat_activity where pid = " + backend);
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
    const Outcome o = finish(p);
    EXPECT_EQ(o.exitCode, 143) << o.err.toStdString();
    const qint64 runId = qint64(o.json.value("run_id").toDouble());
    seen[driver] = o.json.value("outcome").toString().toStdString() + "|" +
                   query("select outcome || '|' || message from tarvo_ctb.posting_run_history where id_run = " +
                         std::to_string(runId)) +
                   "|" + query("select count(*) from tarvo_ctb.posting_scope where codigo_empresa = 9701");
    EXPECT_EQ(entries("9701"), before);
  }
  EXPECT_EQ(seen[0], "cancelled|cancelled|cancelado pelo sinal SIGTERM; nada foi contabilizado|0");
  EXPECT_EQ(seen[1], seen[0]);
  // Two drivers indeed: libpq names us, psqlODBC names itself.
  EXPECT_EQ(client[0], "tarvo-ctb");
  EXPECT_NE(client[1], client[0]);
}
