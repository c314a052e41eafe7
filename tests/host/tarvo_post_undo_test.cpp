// tarvo-post --undo end to end: the real program on the test cluster posts a selection and
// undoes it; the entries table is read back (a checksum of this test's companies), the history
// read as a scheduler reads it, and every refusal leaves the entries as they were.
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <signal.h>
#include <thread>

using namespace tarvo::test;

namespace {

// Companies of this test, each with two balanced documents in March 2025 (origin 1), one of
// them on the 20th: 9801 is posted and undone; 9802 gets a closing of its period after its
// posting; 9803 is posted again over part of its period; 9804's entries are edited after the
// posting; 9805's scope is held by another session; 9806's removal is slow (a client can be
// stopped meanwhile).
const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social)
select e, 'TESTE DESFAZ ' || e from generate_series(9801, 9806) e;
insert into tarvo.empresas_permitidas (codigo_empresa) select e from generate_series(9801, 9806) e;
insert into tarvo_fis.origem (id_origem, descricao) values (1, 'Vendas') on conflict (id_origem) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1, 'Venda - total do documento'), (2, 'Venda - receita')
  on conflict (id_operacao) do nothing;
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa)
select e * 100 + c, e, cls, dsc, niv, 1, 1
  from generate_series(9801, 9806) e,
       (values (1, '1', 'ATIVO', 1), (2, '1.1', 'CAIXA', 2), (3, '3', 'RECEITA', 1),
               (4, '3.1', 'VENDAS', 2)) as conta(c, cls, dsc, niv);
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito)
select e, 1, op, deb, cre
  from generate_series(9801, 9806) e,
       lateral (values (1, e * 100 + 2, null::numeric), (2, null::numeric, e * 100 + 4)) as r(op, deb, cre);
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa)
select e * 10 + 5, '2025', date '2025-01-01', date '2025-12-31', 'A', e from generate_series(9801, 9806) e;
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor)
select e * 100 + d, e, null, 1, 'NF-e', 'D' || (e * 100 + d), dia, op, valor
  from generate_series(9801, 9806) e,
       (values (1, date '2025-03-10', 100.00), (2, date '2025-03-20', 40.50)) as doc(d, dia, valor),
       (values (1), (2)) as oper(op);
create function public.teste_desfaz_lento() returns trigger language plpgsql as $$
begin
  perform pg_sleep(3);
  return old;
end $$;
create trigger teste_desfaz_lento before delete on tarvo_fis.lancamento_contabil
  for each row when (old.codigo_empresa = 9806) execute function public.teste_desfaz_lento();
)SQL";

const char* const kFixtureRemoval = R"SQL(
drop trigger if exists teste_desfaz_lento on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_desfaz_lento();
delete from tarvo_fis.lancamento_contabil where codigo_empresa between 9800 and 9899;
delete from tarvo_fis.movimento where codigo_empresa between 9800 and 9899;
delete from tarvo_fis.encerramento_exercicio where id_encerramento_exercicio between 98000 and 98999;
delete from tarvo_fis.configuracao_exercicio where codigo_empresa between 9800 and 9899;
delete from tarvo_fis.regra_contabil where codigo_empresa between 9800 and 9899;
delete from tarvo_fis.conta_contabil where codigo_empresa between 9800 and 9899;
delete from tarvo.empresas_permitidas where codigo_empresa between 9800 and 9899;
delete from tarvo_fis.empresa where codigo_empresa between 9800 and 9899;
)SQL";

struct Outcome {
  int exitCode = -1;
  QString out, err;
  QJsonObject json;
};

class TarvoPostUndo : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fixture_ = std::make_unique<DemoFixture>(kFixture, kFixtureRemoval); }
  static void TearDownTestSuite() { fixture_.reset(); }

  static void start(QProcess& p, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo_demo"));
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(kRolePassword));
    env.remove(QStringLiteral("TARVO_SETTINGS"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVO_POST_EXE), args);
    ASSERT_TRUE(p.waitForStarted(10000));
  }

  static Outcome finish(QProcess& p) {
    Outcome o;
    EXPECT_TRUE(p.waitForFinished(60000)) << "tarvo-post did not end";
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    const QStringList lines = o.out.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() == 1 && lines.front().startsWith(u'{'))
      o.json = QJsonDocument::fromJson(lines.front().toUtf8()).object();
    return o;
  }

  static Outcome run(const QStringList& args) {
    QProcess p;
    start(p, args);
    return finish(p);
  }

  static QStringList period(int company, const char* from = "2025-03-01", const char* to = "2025-03-31") {
    return {QStringLiteral("--company"), QString::number(company), QStringLiteral("--from"), QString::fromLatin1(from),
            QStringLiteral("--to"),      QString::fromLatin1(to),  QStringLiteral("--json")};
  }

  // Posts and answers the run's id.
  static qint64 post(int company, const char* from = "2025-03-01", const char* to = "2025-03-31") {
    const Outcome o = run(period(company, from, to));
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.json.value("outcome").toString(), "posted") << o.out.toStdString();
    return qint64(o.json.value("run_id").toDouble());
  }

  static QStringList undo(qint64 runId, const char* reason = "lançamentos em duplicidade no período") {
    return {QStringLiteral("--undo"), QString::number(runId), QStringLiteral("--reason"), QString::fromUtf8(reason),
            QStringLiteral("--json")};
  }

  static std::string committed(const std::string& sql) { return scalarRaw(connectRaw().get(), sql); }

  // Every entry line of this test's companies.
  static std::string checksum() {
    return committed(
        "select coalesce(md5(string_agg(t::text, '|' order by t.id_lancamento_contabil)), 'vazio') "
        "from tarvo_fis.lancamento_contabil t where codigo_empresa between 9800 and 9899");
  }

  static std::string lines(int company) {
    return committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = " +
                     std::to_string(company));
  }

  static std::string record(qint64 runId) {
    return committed(
        "select kind || '/' || outcome || '/' || coalesce(undoes_run::text, '-') || '/' || "
        "coalesce(entries::text, '-') from tarvo_ctb.posting_run_history where id_run = " +
        std::to_string(runId));
  }

  static QJsonObject historyEntry(qint64 runId) {
    const Outcome h = run({QStringLiteral("--history"), QStringLiteral("200"), QStringLiteral("--json")});
    EXPECT_EQ(h.exitCode, 0) << h.err.toStdString();
    for (const QJsonValue& v : QJsonDocument::fromJson(h.out.toUtf8()).array())
      if (qint64(v.toObject().value("run_id").toDouble()) == runId) return v.toObject();
    ADD_FAILURE() << "run " << runId << " not in the history";
    return {};
  }

  static inline std::unique_ptr<DemoFixture> fixture_;
};

TEST_F(TarvoPostUndo, AnUndoRemovesWhatThePostingWroteIsLinkedInTheHistoryAndIsNotRepeated) {
  const std::string before = checksum();
  const qint64 posted = post(9801);
  ASSERT_GT(posted, 0);
  ASSERT_EQ(lines(9801), "4");
  ASSERT_NE(checksum(), before);

  // The simulation says what it would remove and removes nothing.
  const std::string afterPosting = checksum();
  const Outcome s =
      run({QStringLiteral("--undo"), QString::number(posted), QStringLiteral("--simulate"), QStringLiteral("--json")});
  ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
  EXPECT_EQ(s.json.value("outcome").toString(), "simulated");
  EXPECT_EQ(s.json.value("entries").toInt(), 4);
  EXPECT_EQ(s.json.value("undoes_run").toDouble(), double(posted));
  const QJsonObject preview = s.json.value("preview").toObject();
  EXPECT_DOUBLE_EQ(preview.value("debit").toDouble(), 140.50) << s.out.toStdString();
  EXPECT_DOUBLE_EQ(preview.value("credit").toDouble(), 140.50);
  EXPECT_EQ(preview.value("accounts").toArray().size(), 2);
  EXPECT_EQ(checksum(), afterPosting);
  EXPECT_EQ(record(qint64(s.json.value("run_id").toDouble())), "undo/simulated/" + std::to_string(posted) + "/4");

  const Outcome u = run(undo(posted));
  ASSERT_EQ(u.exitCode, 0) << u.err.toStdString() << u.out.toStdString();
  EXPECT_EQ(u.json.value("outcome").toString(), "undone");
  EXPECT_EQ(u.json.value("entries").toInt(), 4);
  EXPECT_EQ(u.json.value("company").toDouble(), 9801);
  EXPECT_EQ(u.json.value("from").toString(), "2025-03-01");
  EXPECT_DOUBLE_EQ(u.json.value("totals").toObject().value("debit").toDouble(), 140.50) << u.out.toStdString();
  EXPECT_EQ(checksum(), before);
  const qint64 undoId = qint64(u.json.value("run_id").toDouble());
  EXPECT_EQ(record(undoId), "undo/undone/" + std::to_string(posted) + "/4");

  const QJsonObject original = historyEntry(posted);
  EXPECT_EQ(qint64(original.value("undone_by_run").toDouble()), undoId);
  EXPECT_EQ(original.value("undone_by").toString(), "tarvo_demo");
  EXPECT_EQ(original.value("outcome").toString(), "posted");
  const QJsonObject theUndo = historyEntry(undoId);
  EXPECT_EQ(theUndo.value("kind").toString(), "undo");
  EXPECT_EQ(qint64(theUndo.value("undoes_run").toDouble()), posted);
  EXPECT_EQ(theUndo.value("reason").toString(), QStringLiteral("lançamentos em duplicidade no período"));
  EXPECT_DOUBLE_EQ(theUndo.value("debit").toDouble(), 140.50);
  const Outcome text = run({QStringLiteral("--history"), QStringLiteral("200")});
  bool shown = false;
  for (const QString& line : text.out.split(u'\n'))
    if (line.startsWith(QString::number(posted) + QStringLiteral("  ")))
      shown = line.contains(QStringLiteral("desfeito em ")) &&
              line.contains(QStringLiteral(" por tarvo_demo (desfazimento %1)").arg(undoId));
  EXPECT_TRUE(shown) << text.out.toStdString();

  // Undone once: a second undo is refused and recorded so.
  const Outcome again = run(undo(posted));
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_EQ(again.json.value("outcome").toString(), "already_undone");
  EXPECT_TRUE(again.json.value("message").toString().contains(QStringLiteral("já foi desfeito em ")))
      << again.out.toStdString();
  EXPECT_EQ(record(qint64(again.json.value("run_id").toDouble())), "undo/refused/" + std::to_string(posted) + "/-");
  EXPECT_EQ(checksum(), before);
}

// Each refusal: its exit code, its outcome, its own words, its record, and not one entry less.
TEST_F(TarvoPostUndo, EveryRefusalLeavesTheEntriesAsTheyWere) {
  const qint64 closing = post(9802);
  const qint64 older = post(9803);
  const qint64 newer = post(9803, "2025-03-15", "2025-03-25");
  const qint64 edited = post(9804);
  const qint64 held = post(9805);
  const Outcome simulation = run(period(9801) << QStringLiteral("--simulate"));
  const qint64 simulated = qint64(simulation.json.value("run_id").toDouble());
  ASSERT_GT(simulated, 0);
  execRaw(connectRaw().get(),
          "insert into tarvo_fis.configuracao_exercicio (id_configuracao_exercicio, identificador, data_inicio, "
          "data_final, situacao, codigo_empresa) values (98021, 'T1-2025', '2025-01-01', '2025-03-31', 'E', 9802); "
          "insert into tarvo_fis.encerramento_exercicio (id_encerramento_exercicio, id_configuracao_exercicio, "
          "data_base, data_cancelamento) values (98021, 98021, '2025-03-31', null); "
          "update tarvo_fis.lancamento_contabil set valor = valor + 5 where codigo_empresa = 9804 and natureza = 'D' "
          "and chave = 980401;");
  PgConnPtr holder = connectRaw("tarvo_demo");
  execRaw(holder.get(), "set role tarvo_user");
  execRaw(holder.get(),
          "call tarvo_ctb.pkg_posting_scope$acquire(9805, date '2025-03-30', "
          "timestamp '2025-04-02', 'estacao-vizinha')");

  struct Case {
    qint64 run;
    int exitCode;
    const char* outcome;
    const char* says;
    const char* recorded;  // the undo's record; "" when none is written
  };
  const Case cases[] = {
      {simulated, 2, "not_undoable", "não pode ser desfeito: é uma simulação", "refused"},
      {999999999, 2, "not_found", "O processamento 999999999 não existe.", ""},
      {held, 2, "refused", "iniciado por tarvo_demo na estação estacao-vizinha", "refused"},
      {closing, 3, "closed_period", "Existe um encerramento do exercício T1-2025 no período", "stopped"},
      {older, 3, "later_posting", "é posterior e sobrepõe a seleção", "stopped"},
      {edited, 3, "entries_changed", "débito: 145,50 agora, 140,50 registrado", "stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    const std::string before = checksum();
    const Outcome o = run(undo(c.run));
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
    EXPECT_EQ(o.json.value("outcome").toString(), c.outcome) << o.out.toStdString();
    EXPECT_TRUE(o.json.value("message").toString().contains(QString::fromUtf8(c.says))) << o.out.toStdString();
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.says))) << o.err.toStdString();
    EXPECT_EQ(checksum(), before);
    const qint64 id = qint64(o.json.value("run_id").toDouble());
    if (*c.recorded)
      EXPECT_EQ(record(id), std::string("undo/") + c.recorded + "/" + std::to_string(c.run) + "/-");
    else
      EXPECT_EQ(id, 0);
  }
  EXPECT_EQ(lines(9803), "4");

  // The newer posting first, then the older one: nothing of either is left.
  EXPECT_EQ(run(undo(newer)).exitCode, 0);
  EXPECT_EQ(lines(9803), "2");  // the newer one had regenerated its days only
  const Outcome o = run(undo(older));
  EXPECT_EQ(o.exitCode, 3);  // what stands is not what the older run recorded
  EXPECT_EQ(o.json.value("outcome").toString(), "entries_changed");
  EXPECT_TRUE(o.json.value("message").toString().contains(QStringLiteral("partidas: 2 agora, 4 registradas")))
      << o.out.toStdString();
}

TEST_F(TarvoPostUndo, AReasonIsRequiredAndTheSelectionIsTheRunsOwn) {
  struct Case {
    QStringList args;
    const char* says;
  };
  const Case cases[] = {
      {{QStringLiteral("--undo"), QStringLiteral("1")}, "Informe o motivo do desfazimento"},
      {{QStringLiteral("--undo"), QStringLiteral("1"), QStringLiteral("--reason"), QStringLiteral("erro")},
       "pelo menos 10 caracteres e duas palavras"},
      {{QStringLiteral("--undo"), QStringLiteral("1"), QStringLiteral("--reason"), QStringLiteral("duplicidades")},
       "pelo menos 10 caracteres e duas palavras"},
      {{QStringLiteral("--undo"), QStringLiteral("1"), QStringLiteral("--simulate"), QStringLiteral("--company"),
        QStringLiteral("9801")},
       "--undo não se combina com --company"},
      {{QStringLiteral("--reason"), QStringLiteral("lançamentos em duplicidade")}, "--reason só se usa com --undo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const Outcome o = run(c.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.says))) << o.err.toStdString();
  }
}

// A signal, or the connection lost, while the entries are being removed: the removal's
// transaction is undone, every entry stays, and the record says what happened.
TEST_F(TarvoPostUndo, ACancelOrALostConnectionDuringTheRemovalLeavesEveryEntryInPlace) {
  const qint64 posted = post(9806);
  ASSERT_GT(posted, 0);
  const std::string before = checksum();
  // The backend running the removal, once it runs; empty if it never did.
  const auto removing = [] {
    std::string pid;
    for (int i = 0; i < 400 && pid.empty(); ++i) {
      pid = committed(
          "select pid from pg_stat_activity where pid <> pg_backend_pid() and state = 'active' "
          "and query like '%pkg_posting_undo$remove_entries%'");
      if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return pid;
  };

  QProcess cancelled;
  start(cancelled, undo(posted));
  ASSERT_FALSE(removing().empty());
  ASSERT_EQ(::kill(pid_t(cancelled.processId()), SIGINT), 0);
  const Outcome c = finish(cancelled);
  EXPECT_EQ(c.exitCode, 130) << c.err.toStdString();
  EXPECT_EQ(c.json.value("outcome").toString(), "cancelled");
  EXPECT_TRUE(c.err.contains(QStringLiteral("Nenhum lançamento foi removido."))) << c.err.toStdString();
  EXPECT_EQ(checksum(), before);
  EXPECT_EQ(record(qint64(c.json.value("run_id").toDouble())), "undo/cancelled/" + std::to_string(posted) + "/-");

  QProcess lost;
  start(lost, undo(posted));
  const std::string backend = removing();
  ASSERT_FALSE(backend.empty());
  execRaw(connectRaw().get(), "select pg_terminate_backend(" + backend + ")");
  const Outcome l = finish(lost);
  EXPECT_EQ(l.exitCode, 1) << l.err.toStdString();
  EXPECT_EQ(l.json.value("outcome").toString(), "failed");
  EXPECT_EQ(checksum(), before);
  // The record could not be finished on a connection that is gone: it reads as interrupted.
  EXPECT_EQ(record(qint64(l.json.value("run_id").toDouble())), "undo/interrupted/" + std::to_string(posted) + "/-");
  EXPECT_TRUE(historyEntry(posted).value("undone_by_run").isNull());
  EXPECT_EQ(lines(9806), "4");
}

}  // namespace
