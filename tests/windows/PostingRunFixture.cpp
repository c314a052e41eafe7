#include "WindowChildren.h"
#include "PostingRunFixture.h"

#include "DBLookupComboBox.h"
#include "DateEdit.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "StatementFaults.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace tarvo::test {

namespace {

const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values
  (9601, 'TESTE RUN GERA'), (9602, 'TESTE RUN ESTRUTURA'), (9603, 'TESTE RUN ENCERRADA'),
  (9604, 'TESTE RUN REVALIDA'), (9605, 'TESTE RUN RECUSA'), (9606, 'TESTE RUN LENTA');
insert into tarvo.empresas_permitidas (codigo_empresa) values (9601), (9602), (9603), (9604), (9605), (9606);
insert into tarvo_fis.origem (id_origem, descricao) values (1, 'Vendas'), (9, 'Integração Externa')
  on conflict (id_origem) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1, 'Venda - total do documento'), (2, 'Venda - receita'), (12, 'Integração - título')
  on conflict (id_operacao) do nothing;
-- Sound charts: '1' > '1.1' and '3' > '3.1' for every company but 9602, whose 1.1.1 has no 1.1.
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa)
select e * 100 + c, e, cls, dsc, niv, val, 1
  from (values (9601), (9603), (9604), (9605), (9606)) as emp(e),
       (values (1, '1', 'ATIVO', 1, 1), (2, '1.1', 'CAIXA', 2, 1), (3, '3', 'RECEITA', 1, 1),
               (4, '3.1', 'VENDAS', 2, 1)) as conta(c, cls, dsc, niv, val);
update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil = 960402;
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa) values
  (960201, 9602, '1', 'ATIVO', 1, 1, 1),
  (960202, 9602, '1.1.1', 'Caixa da Loja', 3, 0, 1);
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito)
select e, 1, op, deb, cre
  from (values (9601), (9602), (9603), (9604), (9605), (9606)) as emp(e),
       lateral (values (1, e * 100 + 2, null::numeric), (2, null::numeric, e * 100 + 4)) as r(op, deb, cre);
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa)
select e * 10 + 5, '2025', '2025-01-01', '2025-12-31', 'A', e
  from (values (9601), (9602), (9603), (9604), (9605), (9606)) as emp(e);
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa) values
  (96033, 'EX2023', '2023-01-01', '2023-12-31', 'E', 9603);
insert into tarvo_fis.encerramento_exercicio
  (id_encerramento_exercicio, id_configuracao_exercicio, data_base, data_cancelamento) values
  (96033, 96033, '2023-12-31', null);
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor) values
  (960001, 9601, null, 1, 'NF-e', 'T960001', '2025-03-10', 1, 100.00),
  (960001, 9601, null, 1, 'NF-e', 'T960001', '2025-03-10', 2, 100.00),
  (960002, 9601, null, 1, 'NF-e', 'T960002', '2025-03-15', 1, 500.00),
  (960002, 9601, null, 1, 'NF-e', 'T960002', '2025-03-15', 2, 450.00),
  (960003, 9601, null, 9, 'INT',  'T960003', '2025-03-20', 12, 50.00),
  (960401, 9604, null, 1, 'NF-e', 'T960401', '2025-03-10', 1, 70.00),
  (960401, 9604, null, 1, 'NF-e', 'T960401', '2025-03-10', 2, 70.00),
  (960501, 9605, null, 1, 'NF-e', 'T960501', '2025-03-10', 1, 30.00),
  (960501, 9605, null, 1, 'NF-e', 'T960501', '2025-03-10', 2, 30.00),
  (960601, 9606, null, 1, 'NF-e', 'T960601', '2025-03-10', 1, 40.00),
  (960601, 9606, null, 1, 'NF-e', 'T960601', '2025-03-10', 2, 40.00);
-- The server refuses 9605's entries while it writes them: a generation failing half-way.
create function public.teste_run_recusa() returns trigger language plpgsql as $$
begin
  raise exception 'Lançamento contábil recusado pelo servidor de teste.' using errcode = 'P0001';
end $$;
create trigger teste_run_recusa before insert on tarvo_fis.lancamento_contabil
  for each row when (new.codigo_empresa = 9605) execute function public.teste_run_recusa();
-- 9606's entries take as long to write as the session's tarvo_teste.atraso says (seconds
-- per entry, none when unset): a generation long enough to cancel.
create function public.teste_run_lenta() returns trigger language plpgsql as $$
begin
  perform pg_sleep(coalesce(nullif(current_setting('tarvo_teste.atraso', true), ''), '0')::float8);
  return new;
end $$;
create trigger teste_run_lenta before insert on tarvo_fis.lancamento_contabil
  for each row when (new.codigo_empresa = 9606) execute function public.teste_run_lenta();
)SQL";

const char* const kFixtureRemoval = R"SQL(
drop trigger if exists teste_run_recusa on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_run_recusa();
drop trigger if exists teste_run_lenta on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_run_lenta();
delete from tarvo_fis.lancamento_contabil where codigo_empresa between 9600 and 9699;
delete from tarvo_fis.movimento where codigo_empresa between 9600 and 9699;
delete from tarvo_fis.encerramento_exercicio where id_encerramento_exercicio between 96000 and 96999;
delete from tarvo_fis.configuracao_exercicio where codigo_empresa between 9600 and 9699;
delete from tarvo_fis.regra_contabil where codigo_empresa between 9600 and 9699;
delete from tarvo_fis.conta_contabil where codigo_empresa between 9600 and 9699;
delete from tarvo.empresas_permitidas where codigo_empresa between 9600 and 9699;
delete from tarvo_fis.empresa where codigo_empresa between 9600 and 9699;
)SQL";

std::string text(PGconn* conn, const std::string& sql) { return scalarRaw(conn, sql); }

}  // namespace

void PostingRunFixture::SetUpTestSuite() {
  // The posting test programs share the demo database and may run in parallel: one at a
  // time, held until the fixture is removed.
  fixtureLock_ = holdDemoDatabase();
  auto c = connectRaw();
  execRaw(c.get(), kFixtureRemoval);
  execRaw(c.get(), kFixture);
  module_ = std::make_unique<TDataModule_Library>();
  DataModule_Library = module_.get();
  errorDialog_ = std::make_unique<TF_Erro>();
  F_Erro = errorDialog_.get();
}

void PostingRunFixture::TearDownTestSuite() {
  setExceptionHook({});
  F_Erro = nullptr;
  errorDialog_.reset();
  DataModule_Library = nullptr;
  module_.reset();
  host_.reset();
  auto c = connectRaw();
  execRaw(c.get(), kFixtureRemoval);
  fixtureLock_.reset();
}

void PostingRunFixture::SetUp() {
  if (!host_ || !host_->usable()) handOver();
  installErrorDialogHook();
  // Each test starts with an empty findings table on the library's session.
  host_->exec("delete from tarvo_fis.inconsistencia_contabilizacao");
  host_->exec("delete from tarvo_fis.lancamento_contabil where codigo_empresa between 9600 and 9699");
  host_->exec("set tarvo_teste.atraso = '0'");
}

void PostingRunFixture::TearDown() {
  StatementFaults::disarm();
  form.reset();
  user.verify();
  if (host_->usable() && host_->inTransaction()) host_->exec("rollback");
}

void PostingRunFixture::handOver() {
  std::unique_ptr<TestSession> fresh = TestSession::connect();
  fresh->backendPid();  // known before the library's statements may keep the session busy
  HandOverConnection(*module_, fresh->handle());
  host_ = std::move(fresh);  // the old handle, if any, is no longer the library's
}


void PostingRunFixture::openWindowFor(double sessionCompany, bool startInPeriod) {
  Query q(module_->Database1);
  q.setSql({QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;")});
  q.setFloat(QStringLiteral("empresa"), sessionCompany);
  q.execute();
  form = CreateForm<TF_ProcessarContabilizacao>();
  if (startInPeriod) test::child<DateEdit>(form, "AdrockDateTimeEdit1")->setFocus(Qt::OtherFocusReason);
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void PostingRunFixture::chooseCompany(double company) {
  DBLookupComboBox* box = test::child<DBLookupComboBox>(form, "DBLookupComboBox1");
  int row = -1;
  for (int i = 0; i < box->count(); ++i)
    if (box->itemData(i).toDouble() == company) row = i;
  ASSERT_GE(row, 0) << "company " << company << " is not listed";
  box->setFocus(Qt::OtherFocusReason);
  box->showPopup();
  box->view()->setCurrentIndex(box->model()->index(row, 0));
  QTest::keyClick(box->view(), Qt::Key_Return);
  QCoreApplication::processEvents();
  // The offscreen platform gives the activation back to no one after a drop-down closes.
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  ASSERT_EQ(form->companyCode(), company);
}

void PostingRunFixture::typeDate(DateEdit* editor, const QString& date) {
  editor->setFocus(Qt::OtherFocusReason);
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClick(editor, Qt::Key_Home);
  QString digits = date;
  digits.remove(QLatin1Char('/'));
  QTest::keyClicks(editor, digits);
}

void PostingRunFixture::selectPeriod(const QString& start, const QString& end) {
  typeDate(test::child<DateEdit>(form, "AdrockDateTimeEdit1"), start);
  typeDate(test::child<DateEdit>(form, "AdrockDateTimeEdit2"), end);
}

void PostingRunFixture::clickProcessar() {
  QTest::mouseClick(test::child<QToolButton>(form, "b_processar"), Qt::LeftButton);
}

void PostingRunFixture::clickInconsistencias() {
  QTest::mouseClick(test::child<QToolButton>(form, "b_inconsitencia"), Qt::LeftButton);
}

void PostingRunFixture::expectViewer(ViewerSeen& seen) {
  user.actIn(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&seen](QDialog* w) {
    auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer, F_ProcessarContabilizacaoInconsistencia);
    seen.shown = true;
    Query& q = test::gridQuery(test::child<GroupingGrid>(viewer, "cxGrid1"));
    seen.rows = q.recordCount();
    seen.empresa = viewer->sEmpresaContabil;
    seen.periodo = viewer->sPeriodoContabil;
    const int col = q.fieldIndex(QStringLiteral("DOCUMENTO"));
    for (int row = 0; row < q.recordCount(); ++row) seen.documentos << q.cellText(row, col);
    test::child<QToolButton>(viewer, "B_Sair")->click();
  });
}

void PostingRunFixture::expectValidation() {
  user.actIn(QStringLiteral("F_ValidacaoEstruturaPlanoContas"), [](QDialog* w) {
    // The re-validation runs by itself and closes the window when it is done.
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 30000));
  });
  user.answer(MessageKind::Information, QStringLiteral("Validação da Estrutura do Plano de Contas Concluído."));
}

void PostingRunFixture::expectErrorDialog(ErrorSeen& seen) {
  user.actIn(QStringLiteral("F_Erro"), [&seen](QDialog* w) {
    auto* d = static_cast<TF_Erro*>(w);
    seen.shown = true;
    seen.memo = d->memoText();
    seen.technical = d->sMensagemTecnica;
    test::child<QToolButton>(d, "SpeedButton1")->click();
  });
}

int PostingRunFixture::findingsRows() {
  return std::stoi(host_->scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao"));
}

QStringList PostingRunFixture::findingDocuments() {
  QStringList docs;
  for (const auto& row : host_->rows("select documento from tarvo_fis.inconsistencia_contabilizacao order by documento"))
    docs << QString::fromStdString(row[0]);
  return docs;
}

int PostingRunFixture::committedEntries(double company) {
  auto c = connectRaw();
  return std::stoi(text(c.get(), "select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = " +
                                     std::to_string(qint64(company))));
}

void PostingRunFixture::insertFinding(const QString& documento) {
  const std::string doc = QString(documento).replace(u'\'', QStringLiteral("''")).toStdString();
  ASSERT_NO_THROW(host_->exec("insert into tarvo_fis.inconsistencia_contabilizacao "
                              "(codigo_empresa, documento, data, descricao_erro) "
                              "values (9601, '" + doc + "', localtimestamp(0), 'achado anterior')"));
}

QString PostingRunFixture::databaseMessageFor(const QString& failure) {
  auto c = connectRaw();
  const QByteArray text = failure.toUtf8();
  const char* values[] = {text.constData()};
  PGresult* r =
      PQexecParams(c.get(), "select tarvo.pkg_erro$mensagem_erro($1)", 1, nullptr, values, nullptr, nullptr, 0);
  const QString message =
      PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QStringLiteral("(lookup failed)");
  PQclear(r);
  return TF_Erro::normaliseLineBreaks(message);
}

std::map<std::string, std::string> PostingRunFixture::checksums(PGconn* conn) {
  TestSession session(conn);
  return checksums(session);
}

std::map<std::string, std::string> PostingRunFixture::checksums(TestSession& session) {
  // Every table of the two ERP schemas; a session-private table through its view, which
  // shows this session's rows only.
  const char* const tables = R"SQL(
select c.oid::regclass::text,
       exists (select 1 from pg_attribute a where a.attrelid = c.oid and a.attname = 'codigo_empresa'
                and not a.attisdropped)
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where n.nspname in ('tarvo', 'tarvo_fis')
   and ((c.relkind = 'r' and c.relname not like '%\_dados' and c.relname <> 'sessao_registrada')
        or (c.relkind = 'v' and exists (select 1 from pg_class b where b.relnamespace = c.relnamespace
                                          and b.relname = c.relname || '_dados')))
 order by 1)SQL";
  std::map<std::string, std::string> sums;
  for (const auto& row : session.rows(tables)) {
    const std::string& table = row[0];
    // psqlODBC gives a boolean as "1" unless told otherwise, libpq as "t".
    const bool perCompany = row[1] == "t" || row[1] == "1";
    const std::string where = perCompany ? " where t.codigo_empresa between 9600 and 9699" : "";
    sums[table] = session.scalar(
        "select count(*) || ':' || coalesce(md5(string_agg(t::text, '|' order by t::text)), '') from " + table +
        " t" + where);
  }
  return sums;
}

}  // namespace tarvo::test
