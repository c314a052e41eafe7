// tarvo-post end to end, as a scheduler runs it: the real program on the test cluster, its
// exit codes, its --json line parsed back, its CSV read back by Python's csv module, the
// database unchanged by --simulate, the run record and the scope lock.
#include "CsvReadBack.h"
#include "PdfTools.h"
#include "TestPaths.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace tarvo::test;

namespace {

// Companies of this test: 9501 posts one document, leaves one unbalanced and one without a
// rule (whose operation's description has quotes, ";", a line break and accents); 9502 has
// its fiscal year 2023 closed; 9503's entries are refused by the server half-way; 9504's
// generation takes a few seconds (a client can be killed meanwhile); 9505's account 1.1 is
// marked invalid, its structure being sound, and the server refuses any change to its 1.9;
// 9506 and 9507 each have one entry unbalanced on purpose, 9507's account 1.1 is marked
// invalid as 9505's.
const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values
  (9501, 'TESTE POST GERA'), (9502, 'TESTE POST ENCERRADA'), (9503, 'TESTE POST RECUSA'),
  (9504, 'TESTE POST LENTA'), (9505, 'TESTE POST REVALIDA'), (9506, 'TESTE POST DESBALANCEADA'),
  (9507, 'TESTE POST REVALIDA DESBALANCEADA');
insert into tarvo.empresas_permitidas (codigo_empresa) values (9501), (9502), (9503), (9504), (9505), (9506), (9507);
insert into tarvo_fis.origem (id_origem, descricao) values (1, 'Vendas'), (9, 'Integração Externa')
  on conflict (id_origem) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1, 'Venda - total do documento'), (2, 'Venda - receita')
  on conflict (id_operacao) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (9595, E'Título "especial"; parcela 1\nsegunda linha: ação');
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa)
select e * 100 + c, e, cls, dsc, niv, 1, 1
  from (values (9501), (9502), (9503), (9504), (9505), (9506), (9507)) as emp(e),
       (values (1, '1', 'ATIVO', 1), (2, '1.1', 'CAIXA', 2), (3, '3', 'RECEITA', 1),
               (4, '3.1', 'VENDAS', 2)) as conta(c, cls, dsc, niv);
update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil in (950502, 950702);
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito)
select e, 1, op, deb, cre
  from (values (9501), (9502), (9503), (9504), (9505), (9506), (9507)) as emp(e),
       lateral (values (1, e * 100 + 2, null::numeric), (2, null::numeric, e * 100 + 4)) as r(op, deb, cre);
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa) values
  (95015, '2025', '2025-01-01', '2025-12-31', 'A', 9501),
  (95055, '2025', '2025-01-01', '2025-12-31', 'A', 9505),
  (95065, '2025', '2025-01-01', '2025-12-31', 'A', 9506),
  (95075, '2025', '2025-01-01', '2025-12-31', 'A', 9507),
  (95023, 'EX2023', '2023-01-01', '2023-12-31', 'E', 9502);
insert into tarvo_fis.encerramento_exercicio
  (id_encerramento_exercicio, id_configuracao_exercicio, data_base, data_cancelamento) values
  (95023, 95023, '2023-12-31', null);
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor) values
  (950001, 9501, null, 1, 'NF-e', 'T950001', '2025-03-10', 1, 100.00),
  (950001, 9501, null, 1, 'NF-e', 'T950001', '2025-03-10', 2, 100.00),
  (950002, 9501, null, 1, 'NF-e', 'T950002', '2025-03-15', 1, 500.00),
  (950002, 9501, null, 1, 'NF-e', 'T950002', '2025-03-15', 2, 450.00),
  (950003, 9501, null, 9, 'INT',  'T;950003 "b"', '2025-03-20', 9595, 50.00),
  (950201, 9502, null, 1, 'NF-e', 'T950201', '2023-06-10', 1, 10.00),
  (950201, 9502, null, 1, 'NF-e', 'T950201', '2023-06-10', 2, 10.00),
  (950301, 9503, null, 1, 'NF-e', 'T950301', '2025-03-10', 1, 30.00),
  (950301, 9503, null, 1, 'NF-e', 'T950301', '2025-03-10', 2, 30.00),
  (950401, 9504, null, 1, 'NF-e', 'T950401', '2025-03-10', 1, 30.00),
  (950401, 9504, null, 1, 'NF-e', 'T950401', '2025-03-10', 2, 30.00),
  (950501, 9505, null, 1, 'NF-e', 'T950501', '2025-03-10', 1, 40.00),
  (950501, 9505, null, 1, 'NF-e', 'T950501', '2025-03-10', 2, 40.00),
  (950601, 9506, null, 1, 'NF-e', 'T950601', '2025-03-10', 1, 70.00),
  (950601, 9506, null, 1, 'NF-e', 'T950601', '2025-03-10', 2, 70.00),
  (950602, 9506, null, 1, 'NF-e', 'T950602', '2025-03-11', 1, 25.50),
  (950602, 9506, null, 1, 'NF-e', 'T950602', '2025-03-11', 2, 25.50),
  (950701, 9507, null, 1, 'NF-e', 'T950701', '2025-03-12', 1, 12.00),
  (950701, 9507, null, 1, 'NF-e', 'T950701', '2025-03-12', 2, 12.00);
-- The routine never writes an unbalanced entry by itself: this one is made so on purpose.
create function public.teste_post_desbalanceia() returns trigger language plpgsql as $$
begin
  new.valor := new.valor - 1;
  return new;
end $$;
create trigger teste_post_desbalanceia before insert on tarvo_fis.lancamento_contabil
  for each row when ((new.codigo_empresa, new.chave) in ((9506, 950602), (9507, 950701)) and new.natureza = 'C')
  execute function public.teste_post_desbalanceia();
create function public.teste_post_servidor() returns trigger language plpgsql as $$
begin
  if new.codigo_empresa = 9503 then
    raise exception 'Lançamento contábil recusado pelo servidor de teste.' using errcode = 'P0001';
  end if;
  perform pg_sleep(4);
  return new;
end $$;
create trigger teste_post_servidor before insert on tarvo_fis.lancamento_contabil
  for each row when (new.codigo_empresa in (9503, 9504)) execute function public.teste_post_servidor();
create function public.teste_post_conta() returns trigger language plpgsql as $$
begin
  raise exception 'Conta 1.9 recusada pelo servidor de teste.' using errcode = 'P0001';
end $$;
create trigger teste_post_conta before update on tarvo_fis.conta_contabil
  for each row when (new.codigo_empresa = 9505 and new.classificacao = '1.9')
  execute function public.teste_post_conta();
)SQL";

const char* const kFixtureRemoval = R"SQL(
drop trigger if exists teste_post_servidor on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_post_servidor();
drop trigger if exists teste_post_conta on tarvo_fis.conta_contabil;
drop trigger if exists teste_post_desbalanceia on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_post_desbalanceia();
drop function if exists public.teste_post_conta();
delete from tarvo_fis.lancamento_contabil where codigo_empresa between 9500 and 9599;
delete from tarvo_fis.movimento where codigo_empresa between 9500 and 9599;
delete from tarvo_fis.encerramento_exercicio where id_encerramento_exercicio between 95000 and 95999;
delete from tarvo_fis.configuracao_exercicio where codigo_empresa between 9500 and 9599;
delete from tarvo_fis.regra_contabil where codigo_empresa between 9500 and 9599;
delete from tarvo_ctb.referential_mapping where codigo_empresa between 9500 and 9599;
delete from tarvo_fis.conta_contabil where codigo_empresa between 9500 and 9599;
delete from tarvo_fis.operacao_contabil where id_operacao = 9595;
delete from tarvo.empresas_permitidas where codigo_empresa between 9500 and 9599;
delete from tarvo_fis.empresa where codigo_empresa between 9500 and 9599;
)SQL";

struct Outcome {
  int exitCode = -1;
  QString out, err;
  QJsonObject json;  // the --json line, when there was one
};

// The preview's accounts as "code:debit:credit", in code order.
QString accountsOf(const QJsonObject& preview) {
  QStringList accounts;
  for (const QJsonValue& a : preview.value("accounts").toArray()) {
    const QJsonObject o = a.toObject();
    accounts << QStringLiteral("%1:%2:%3")
                    .arg(o.value("account").toInteger())
                    .arg(o.value("debit").toDouble(), 0, 'f', 2)
                    .arg(o.value("credit").toDouble(), 0, 'f', 2);
  }
  accounts.sort();
  return accounts.join(u',');
}

class TarvoPost : public ::testing::Test {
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

  static QProcessEnvironment environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo_demo"));  // the ERP's user
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(kRolePassword));
    env.remove(QStringLiteral("TARVO_SETTINGS"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // messages in Portuguese, whatever the machine's
    return env;
  }

  static void start(QProcess& p, const QStringList& args) {
    p.setProcessEnvironment(environment());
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
    if (lines.size() == 1 && lines.front().startsWith(u'{')) {
      QJsonParseError error;
      o.json = QJsonDocument::fromJson(lines.front().toUtf8(), &error).object();
      EXPECT_EQ(error.error, QJsonParseError::NoError) << lines.front().toStdString();
    }
    return o;
  }

  static Outcome run(const QStringList& args) {
    QProcess p;
    start(p, args);
    return finish(p);
  }

  static QStringList selection(const char* company, const char* from = "01/03/2025", const char* to = "2025-03-31") {
    return {QStringLiteral("--company"), QString::fromLatin1(company), QStringLiteral("--from"),
            QString::fromLatin1(from),   QStringLiteral("--to"),       QString::fromLatin1(to),
            QStringLiteral("--json")};
  }

  static std::string committed(const std::string& sql) {
    auto c = connectRaw();
    return scalarRaw(c.get(), sql);
  }

  static std::string recordOutcome(double runId) {
    return committed(
        "select outcome || '/' || coalesce(entries::text, '-') || '/' || coalesce(findings::text, '-') "
        "from tarvo_ctb.posting_run_history where id_run = " +
        std::to_string(qint64(runId)));
  }

  // A checksum of every ERP table's rows of this test's companies (our own record aside).
  static std::string checksum() {
    return committed(
        "select md5(string_agg(x, '|' order by x)) from ("
        " select 'l' || t::text x from tarvo_fis.lancamento_contabil t where codigo_empresa between 9500 and 9599"
        " union all select 'm' || t::text from tarvo_fis.movimento t where codigo_empresa between 9500 and 9599"
        " union all select 'c' || t::text from tarvo_fis.conta_contabil t where codigo_empresa between 9500 and 9599"
        " union all select 'r' || t::text from tarvo_fis.regra_contabil t where codigo_empresa between 9500 and 9599"
        " union all select 'x' || t::text from tarvo_fis.configuracao_exercicio t where codigo_empresa between 9500 and 9599"
        " union all select 'e' || t::text from tarvo_fis.encerramento_exercicio t where id_encerramento_exercicio between 95000 and 95999"
        ") s");
  }

  static inline PgConnPtr fixtureLock_;
};

TEST_F(TarvoPost, SimulateWritesTheFindingsAndLeavesTheDatabaseAsItWas) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("achados.csv"));
  const QString pdf = dir.filePath(QStringLiteral("achados.pdf"));
  const std::string before = checksum();
  const Outcome o =
      run(selection("9501") << QStringLiteral("--simulate") << QStringLiteral("--progress")
                            << QStringLiteral("--findings-csv") << csv << QStringLiteral("--findings-pdf") << pdf);
  EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_EQ(checksum(), before);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9501"), "0");

  EXPECT_EQ(o.json.value("outcome").toString(), "simulated");
  EXPECT_EQ(o.json.value("exit_code").toInt(), 0);
  EXPECT_TRUE(o.json.value("simulate").toBool());
  EXPECT_EQ(o.json.value("company").toDouble(), 9501);
  EXPECT_EQ(o.json.value("from").toString(), "2025-03-01");
  EXPECT_EQ(o.json.value("to").toString(), "2025-03-31");
  EXPECT_EQ(o.json.value("findings").toInt(), 2);
  EXPECT_EQ(o.json.value("entries").toInt(), 2);  // counted before the rollback
  EXPECT_GE(o.json.value("duration_ms").toDouble(), 0);
  EXPECT_EQ(recordOutcome(o.json.value("run_id").toDouble()), "simulated/2/2");
  // The company as the window shows it: its code whole, then its name.
  EXPECT_TRUE(o.err.contains(QStringLiteral("Simulando a contabilização de 9501-TESTE POST GERA...")))
      << o.err.toStdString();

  const auto rows = readCsvWithPython(csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].join(u'|'), QStringLiteral("Empresa|Data|Chave|Espécie|Documento|Descrição"));
  EXPECT_EQ(rows[1].mid(0, 5).join(u'|'), QStringLiteral("9501|15/03/2025|950002|NF-e|T950002"));
  EXPECT_EQ(rows[1][5], QStringLiteral("Documento desbalanceado: débitos de 500,00 e créditos de 450,00."));
  EXPECT_EQ(rows[2].mid(0, 5).join(u'|'), QStringLiteral("9501|20/03/2025|950003|INT|T;950003 \"b\""));
  EXPECT_EQ(rows[2][5], QStringLiteral("Não existe regra contábil para a origem 9 - Integração Externa e a operação "
                                       "9595 - Título \"especial\"; parcela 1\nsegunda linha: ação."));

  QFile report(pdf);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_TRUE(report.read(5) == "%PDF-");
}

// The language asked for (LANGUAGE 2 or 3 for a scheduler): its lines with the amounts as
// that language writes them, the CSV's header and dates as a spreadsheet in that language
// reads them (ISO 8601 outside Portuguese), the report in that language; what the database
// recorded (the findings' descriptions) as the database gives it.
TEST_F(TarvoPost, TheLinesTheCsvAndTheReportFollowTheLanguage) {
  const struct {
    const char* language;
    const char* preview;  // the first line, up to the accounts
    const char* result;
    const char* csvHeader;
    const char* csvDate;
    std::vector<const char*> captions;
    const char* notInReport;
    const char* reportTitle;
  } cases[] = {
      {"1",
       "Prévia do movimento: débito 100,00, crédito 100,00,",
       "Resultado: simulado, 2 linha(s) de lançamento, 2 inconsistência(s)",
       "Empresa|Data|Chave|Espécie|Documento|Descrição",
       "15/03/2025",
       {"Empresa:", "Período:", "Data", "Chave", "Descrição", "Emissão:"},
       "Inconsistencias",
       "Relação Inconsistências Contabilização - 9501-TESTE POST GERA - 01/03/2025 a 31/03/2025"},
      {"2",
       "Vista previa del movimiento: débito 100,00, crédito 100,00,",
       "Resultado: simulado, 2 línea(s) de asiento, 2 inconsistencia(s)",
       "Empresa|Fecha|Clave|Especie|Documento|Descripción",
       "2025-03-15",
       {"Inconsistencias de la Contabilización", "Empresa:", "Período:", "Fecha", "Clave", "Descripción",
        "Emisión:", "Pág.:"},
       "Relação",
       "Inconsistencias de la Contabilización - 9501-TESTE POST GERA - 01/03/2025 a 31/03/2025"},
      {"3",
       "Movement preview: debit 100.00, credit 100.00,",
       "Outcome: simulated, 2 entry line(s), 2 inconsistency(ies)",
       "Company|Date|Key|Type|Document|Description",
       "2025-03-15",
       {"Company:", "Period:", "Date", "Key", "Description"},
       "Relação",
       "Posting Inconsistencies - 9501-TESTE POST GERA - 01/03/2025 to 31/03/2025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("findings.csv"));
    const QString pdf = dir.filePath(QStringLiteral("findings.pdf"));
    const Outcome o = run({QStringLiteral("--language"), QString::fromLatin1(c.language), QStringLiteral("--company"),
                           QStringLiteral("9501"), QStringLiteral("--from"), QStringLiteral("01/03/2025"),
                           QStringLiteral("--to"), QStringLiteral("31/03/2025"), QStringLiteral("--simulate"),
                           QStringLiteral("--findings-csv"), csv, QStringLiteral("--findings-pdf"), pdf});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QStringList out = o.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << o.out.toStdString();
    EXPECT_TRUE(out[0].startsWith(QString::fromUtf8(c.preview))) << out[0].toStdString();
    EXPECT_EQ(out[1], QString::fromUtf8(c.result));

    const auto rows = readCsvWithPython(csv);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].join(u'|'), QString::fromUtf8(c.csvHeader));
    EXPECT_EQ(rows[1][1], QString::fromLatin1(c.csvDate));
    EXPECT_EQ(rows[1][5], QStringLiteral("Documento desbalanceado: débitos de 500,00 e créditos de 450,00."));

    const QString text = pdfText(pdf);
    for (const char* caption : c.captions)
      EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.notInReport))) << text.toStdString();
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Title")), QString::fromUtf8(c.reportTitle));
  }
}

// The README's example and the manual page's, each a posting's summary: the fields the command
// prints, and counts that agree with each other.
TEST_F(TarvoPost, TheReadmesAndTheManualsJsonExamplesHaveExactlyTheFieldsTheCommandPrints) {
  const auto read = [](const char* path) {
    QFile file(QString::fromUtf8(kSourceDir) + QLatin1String(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
  };
  const QString readme = read("/README.md");
  const QString opening = QStringLiteral("`--json` prints one line: `");
  const qsizetype from = readme.indexOf(opening);
  ASSERT_GE(from, 0);
  const qsizetype to = readme.indexOf(u'`', from + opening.size());
  QString inReadme = readme.mid(from + opening.size(), to - from - opening.size());
  inReadme.remove(u'\n');
  // The manual's: the example block that opens with the summary's brace, roff's "\-" a hyphen.
  const QString manual = read("/docs/man/tarvo-post.1");
  const qsizetype brace = manual.indexOf(QStringLiteral(".EX\n{\"outcome\""));
  ASSERT_GE(brace, 0);
  const qsizetype end = manual.indexOf(QStringLiteral("\n.EE"), brace);
  QString inManual = manual.mid(brace + 4, end - brace - 4);
  inManual.replace(QStringLiteral("\\-"), QStringLiteral("-")).remove(u'\n');

  const Outcome o = run(selection("9501") << QStringLiteral("--simulate"));
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  QStringList printed = o.json.keys();
  printed.sort();
  for (const auto& [where, example] : {std::pair{"README.md", inReadme}, std::pair{"tarvo-post.1", inManual}}) {
    SCOPED_TRACE(where);
    QJsonParseError error;
    const QJsonObject documented = QJsonDocument::fromJson(example.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << example.toStdString();
    QStringList keys = documented.keys();
    keys.sort();
    EXPECT_EQ(keys, printed);
    // entries is entry_lines under its old name; the totals count the same lines, and a journal
    // entry has a debit and a credit line at least.
    const qint64 lines = documented.value("entry_lines").toInteger(-1);
    EXPECT_EQ(documented.value("entries").toInteger(), lines);
    EXPECT_EQ(documented.value("totals").toObject().value("lines").toInteger(), lines);
    EXPECT_GT(documented.value("journal_entries").toInteger(), 0);
    EXPECT_LE(2 * documented.value("journal_entries").toInteger(), lines);
  }
}

// Through the ODBC driver (psqlODBC on the same server) the command says and leaves what it
// says and leaves through libpq: a simulation's summary with its preview, and a posting's
// entries and record. Only the run's number and its times differ.
TEST_F(TarvoPost, ThroughOdbcTheJsonAndTheDatabaseAreAsThroughLibpq) {
  const QStringList odbc = {QStringLiteral("--odbc"), QString::fromStdString(odbcConnectionString("tarvo_demo"))};
  const auto comparable = [](QJsonObject json) {
    for (const char* key : {"run_id", "duration_ms", "work_ms"}) {
      EXPECT_TRUE(json.contains(QLatin1String(key))) << key;
      json.remove(QLatin1String(key));
    }
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
  };
  // What a posting leaves: its entries (their numbers and time of writing aside) and its record.
  const auto posted = [](double runId) {
    return committed(
               "select count(*) || ':' || md5(string_agg(row(codigo_empresa, id_filial, id_origem, chave, especie, "
               "documento, data, id_movimento, codigo_conta_contabil, natureza, valor, historico)::text, '|' "
               "order by chave, codigo_conta_contabil, natureza, valor)) "
               "from tarvo_fis.lancamento_contabil where codigo_empresa = 9501") +
           "|" + recordOutcome(runId);
  };
  const std::string before = checksum();
  const Outcome simulated = run(selection("9501") << QStringLiteral("--simulate"));
  const Outcome simulatedOdbc = run(selection("9501") << QStringLiteral("--simulate") << odbc);
  ASSERT_EQ(simulated.exitCode, 0) << simulated.err.toStdString();
  EXPECT_EQ(simulatedOdbc.exitCode, 0) << simulatedOdbc.err.toStdString();
  EXPECT_FALSE(simulated.json.value("preview").toObject().value("accounts").toArray().isEmpty());
  EXPECT_EQ(comparable(simulatedOdbc.json).toStdString(), comparable(simulated.json).toStdString());
  EXPECT_EQ(checksum(), before);

  const Outcome posting = run(selection("9501"));
  ASSERT_EQ(posting.exitCode, 0) << posting.err.toStdString();
  const std::string throughLibpq = posted(posting.json.value("run_id").toDouble());
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");
  const Outcome postingOdbc = run(selection("9501") << odbc);
  EXPECT_EQ(postingOdbc.exitCode, 0) << postingOdbc.err.toStdString();
  EXPECT_EQ(comparable(postingOdbc.json).toStdString(), comparable(posting.json).toStdString());
  EXPECT_EQ(posted(postingOdbc.json.value("run_id").toDouble()), throughLibpq);
  EXPECT_EQ(throughLibpq.substr(0, 2), "2:");
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");
}

TEST_F(TarvoPost, APostingRunCommitsAndIsRecordedAsPosted) {
  const Outcome o = run(selection("9501", "2025-03-01", "31/03/2025"));
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "posted");
  EXPECT_EQ(o.json.value("findings").toInt(), 2);
  EXPECT_EQ(o.json.value("entries").toInt(), 2);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9501"), "2");
  EXPECT_EQ(recordOutcome(o.json.value("run_id").toDouble()), "posted/2/2");
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");

  // In words: the journal entry and its lines, each named for what it counts.
  QStringList args = selection("9501");
  args.removeAll(QStringLiteral("--json"));
  const Outcome text = run(args);
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_EQ(text.out,
            QStringLiteral("Resultado: processado, 1 lançamento(s), 2 linha(s) de lançamento, 2 inconsistência(s)\n"));
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");
}

// The preview of a simulation against what a real posting of the same selection commits,
// totalled by hand over the stand-in's own entries table.
// 9505's cash account is marked invalid, its structure sound: the posting re-validates it
// first and then posts its document. The simulation does the same inside its transaction.
TEST_F(TarvoPost, ThePreviewPredictsAPostingWhoseReValidationChangesTheChart) {
  const std::string before = checksum();
  const Outcome s = run(selection("9505") << QStringLiteral("--simulate"));
  ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
  EXPECT_EQ(checksum(), before);
  EXPECT_EQ(committed("select estrutura_valida from tarvo_fis.conta_contabil where codigo_conta_contabil = 950502"),
            "0");
  const QJsonObject preview = s.json.value("preview").toObject();
  const QString fromPreview = accountsOf(preview);

  const Outcome p = run(selection("9505"));
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  const QString byHand = QString::fromStdString(
      committed("select string_agg(codigo_conta_contabil || ':' || to_char(d, 'FM999990.00') || ':' || "
                "to_char(c, 'FM999990.00'), ',' order by codigo_conta_contabil) from ("
                " select codigo_conta_contabil, sum(case when natureza = 'D' then valor else 0 end) d,"
                " sum(case when natureza = 'C' then valor else 0 end) c from tarvo_fis.lancamento_contabil"
                " where codigo_empresa = 9505 group by codigo_conta_contabil) t"));
  EXPECT_EQ(byHand, QStringLiteral("950502:40.00:0.00,950504:0.00:40.00"));
  EXPECT_EQ(fromPreview, byHand);
  EXPECT_EQ(preview.value("lines").toInteger(), p.json.value("entry_lines").toInteger());
}

TEST_F(TarvoPost, ThePreviewEqualsTheEntriesARealPostingCommits) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("previa.csv"));
  const std::string before = checksum();
  const Outcome s = run(selection("9501") << QStringLiteral("--simulate") << QStringLiteral("--preview-csv") << csv);
  ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
  EXPECT_EQ(checksum(), before);
  const QJsonObject preview = s.json.value("preview").toObject();
  ASSERT_FALSE(preview.isEmpty()) << s.out.toStdString();

  const Outcome p = run(selection("9501"));
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  const std::string company = "where codigo_empresa = 9501";
  const auto sum = [&](const char* natureza) {
    return std::stod(committed(std::string("select coalesce(sum(valor), 0) from tarvo_fis.lancamento_contabil ") +
                               company + " and natureza = '" + natureza + "'"));
  };
  EXPECT_DOUBLE_EQ(preview.value("debit").toDouble(), sum("D"));
  EXPECT_DOUBLE_EQ(preview.value("credit").toDouble(), sum("C"));
  EXPECT_GT(preview.value("debit").toDouble(), 0);
  EXPECT_EQ(preview.value("unbalanced").toInt(), 0);
  const QJsonArray origins = preview.value("origins").toArray();
  ASSERT_EQ(origins.size(), 1);  // only origin 1 has a rule: 9's document is a finding
  EXPECT_EQ(origins[0].toObject().value("origin").toInt(), 1);
  EXPECT_EQ(origins[0].toObject().value("name").toString(), QStringLiteral("Vendas"));
  EXPECT_DOUBLE_EQ(origins[0].toObject().value("debit").toDouble(), preview.value("debit").toDouble());
  EXPECT_EQ(QString::number(preview.value("lines").toInteger()),
            QString::fromStdString(committed("select count(*) from tarvo_fis.lancamento_contabil " + company)));
  // Per account: code, debit, credit as the hand-written grouping gives them.
  const QString fromPreview = accountsOf(preview);
  const QString byHand = QString::fromStdString(
      committed("select string_agg(codigo_conta_contabil || ':' || to_char(d, 'FM999990.00') || ':' || "
                "to_char(c, 'FM999990.00'), ',' order by codigo_conta_contabil) from ("
                " select codigo_conta_contabil, sum(case when natureza = 'D' then valor else 0 end) d,"
                " sum(case when natureza = 'C' then valor else 0 end) c from tarvo_fis.lancamento_contabil " +
                company + " group by codigo_conta_contabil) t"));
  EXPECT_EQ(fromPreview, byHand);
  // The posting's own summary and record: the same totals, read after its commit.
  const QJsonObject totals = p.json.value("totals").toObject();
  EXPECT_DOUBLE_EQ(totals.value("debit").toDouble(), sum("D"));
  EXPECT_DOUBLE_EQ(totals.value("credit").toDouble(), sum("C"));
  EXPECT_EQ(committed("select to_char(debit, 'FM999990.00') || '/' || to_char(credit, 'FM999990.00') || '/' || "
                      "unbalanced from tarvo_ctb.posting_run_history "
                      "where id_run = " +
                      std::to_string(qint64(p.json.value("run_id").toDouble()))),
            QStringLiteral("%1/%2/0").arg(sum("D"), 0, 'f', 2).arg(sum("C"), 0, 'f', 2).toStdString());
  // The CSV: a heading and one row per account, amounts with a decimal comma.
  const auto rows = readCsvWithPython(csv);
  ASSERT_EQ(rows.size(), size_t(preview.value("accounts").toArray().size() + 1));
  EXPECT_EQ(rows[0].join(u'|'), QStringLiteral("Conta|Classificação|Descrição|Débito|Crédito|Saldo"));
  EXPECT_EQ(rows[1].join(u'|'), QStringLiteral("950102|1.1|CAIXA|100,00|0,00|100,00"));
  // The history shows the posting's totals.
  const Outcome h = run({QStringLiteral("--history"), QStringLiteral("50"), QStringLiteral("--json")});
  bool found = false;
  for (const QJsonValue& v : QJsonDocument::fromJson(h.out.toUtf8()).array()) {
    const QJsonObject e = v.toObject();
    if (e.value("run_id").toDouble() != p.json.value("run_id").toDouble()) continue;
    found = true;
    EXPECT_DOUBLE_EQ(e.value("debit").toDouble(), sum("D"));
    EXPECT_DOUBLE_EQ(e.value("credit").toDouble(), sum("C"));
    EXPECT_EQ(e.value("unbalanced").toInt(), 0);
  }
  EXPECT_TRUE(found);
  const Outcome text = run({QStringLiteral("--history"), QStringLiteral("50")});
  EXPECT_TRUE(text.out.contains(QStringLiteral("débito 100,00 crédito 100,00 desbalanceados 0")))
      << text.out.toStdString();
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");
}

// --refuse-ecd-errors: the simulation's summary lists the bookkeeping checks; 9501's accounts
// have no referential code, so a posting is refused inside its transaction and recorded so,
// and posts once they are mapped.
TEST_F(TarvoPost, RefuseEcdErrorsPostsOnlyWhatTheBookkeepingChecksAccept) {
  const Outcome s = run(selection("9501") << QStringLiteral("--simulate"));
  ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
  const QJsonArray checks = s.json.value("ecd_checks").toArray();
  ASSERT_EQ(checks.size(), 7);
  QStringList found;
  for (const QJsonValue& v : checks) {
    const QJsonObject c = v.toObject();
    QStringList entries;
    for (const QJsonValue& e : c.value("entries").toArray()) entries << QString::number(e.toInteger());
    if (c.value("count").toInteger() > 0)
      found << QStringLiteral("%1/%2/%3/%4")
                   .arg(c.value("check").toString(), c.value("severity").toString(),
                        QString::number(c.value("count").toInteger()), entries.join(u','));
  }
  EXPECT_EQ(found.join(u';').toStdString(), "no_referential_mapping/error/1/950001");

  const Outcome refused = run(selection("9501") << QStringLiteral("--refuse-ecd-errors"));
  EXPECT_EQ(refused.exitCode, 3) << refused.err.toStdString();
  EXPECT_EQ(refused.json.value("outcome").toString(), "ecd_errors");
  const QString message = QStringLiteral("não processado: erros na pré-validação ECD (no_referential_mapping 1)");
  EXPECT_EQ(refused.json.value("message").toString(), message);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9501"), "0");
  const std::string runId = std::to_string(qint64(refused.json.value("run_id").toDouble()));
  EXPECT_EQ(committed("select kind || '/' || outcome || '/' || message from tarvo_ctb.posting_run_history "
                      "where id_run = " +
                      runId),
            "posting/refused/" + message.toStdString());

  execRaw(connectRaw().get(),
          "insert into tarvo_ctb.referential_mapping values (9501, 950102, '1.01'), (9501, 950104, '3.01')");
  const Outcome posted = run(selection("9501") << QStringLiteral("--refuse-ecd-errors"));
  EXPECT_EQ(posted.exitCode, 0) << posted.err.toStdString();
  EXPECT_EQ(posted.json.value("outcome").toString(), "posted");
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9501"), "2");
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");
  execRaw(connectRaw().get(), "delete from tarvo_ctb.referential_mapping where codigo_empresa = 9501");
}

// --refuse-unbalanced: an entry made unbalanced on purpose is flagged and nothing is posted;
// balanced movement is posted.
TEST_F(TarvoPost, RefuseUnbalancedPostsOnlyABalancedMovement) {
  const std::string before = checksum();
  const Outcome s = run(selection("9506") << QStringLiteral("--simulate"));
  ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
  EXPECT_EQ(s.json.value("preview").toObject().value("unbalanced").toInt(), 1);
  EXPECT_DOUBLE_EQ(s.json.value("preview").toObject().value("debit").toDouble(), 95.5);
  EXPECT_DOUBLE_EQ(s.json.value("preview").toObject().value("credit").toDouble(), 94.5);

  const Outcome refused =
      run(selection("9506") << QStringLiteral("--refuse-unbalanced") << QStringLiteral("--progress"));
  EXPECT_EQ(refused.exitCode, 3) << refused.err.toStdString();
  EXPECT_EQ(refused.json.value("outcome").toString(), "unbalanced");
  EXPECT_TRUE(refused.err.contains(QStringLiteral("1 lançamento(s) desbalanceado(s)"))) << refused.err.toStdString();
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9506"), "0");
  EXPECT_EQ(checksum(), before);
  // One guarded posting, refused inside its own transaction and recorded so.
  const std::string runId = std::to_string(qint64(refused.json.value("run_id").toDouble()));
  EXPECT_EQ(committed("select kind || '/' || outcome || '/' || message || '/' || unbalanced "
                      "from tarvo_ctb.posting_run_history where id_run = " +
                      runId),
            "posting/refused/não processado: lançamentos desbalanceados/1");
  EXPECT_EQ(committed("select count(*) from tarvo_ctb.posting_run where codigo_empresa = 9506 and id_run > " +
                      std::to_string(qint64(s.json.value("run_id").toDouble()))),
            "1");
  EXPECT_TRUE(refused.err.contains(QStringLiteral("tarvo-post: Conferindo o balanceamento dos lançamentos...")))
      << refused.err.toStdString();
  EXPECT_FALSE(refused.err.contains(QStringLiteral("Simulando"))) << refused.err.toStdString();
  EXPECT_EQ(refused.json.value("totals").toObject().value("unbalanced").toInt(), 1);

  // Only 10/03 is balanced.
  const Outcome posted = run(selection("9506", "10/03/2025", "10/03/2025") << QStringLiteral("--refuse-unbalanced"));
  EXPECT_EQ(posted.exitCode, 0) << posted.err.toStdString();
  EXPECT_EQ(posted.json.value("outcome").toString(), "posted");
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9506"), "2");
  EXPECT_EQ(recordOutcome(posted.json.value("run_id").toDouble()), "posted/2/0");

  // Without the refusal the whole movement posts, the unbalanced entry a warning: the
  // summary and the record count what was committed.
  const Outcome warned = run(selection("9506"));
  EXPECT_EQ(warned.exitCode, 0) << warned.err.toStdString();
  const QJsonObject totals = warned.json.value("totals").toObject();
  EXPECT_EQ(totals.value("unbalanced").toInt(), 1);
  EXPECT_DOUBLE_EQ(totals.value("debit").toDouble(), 95.5);
  EXPECT_DOUBLE_EQ(totals.value("credit").toDouble(), 94.5);
  const std::string lines = committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9506");
  EXPECT_EQ(std::to_string(totals.value("lines").toInt()), lines);
  EXPECT_EQ(warned.json.value("entries").toInteger(), std::stoll(lines));
  // Two documents of two lines each: the journal entries and their lines told apart.
  EXPECT_EQ(warned.json.value("entry_lines").toInteger(), std::stoll(lines));
  EXPECT_EQ(std::to_string(warned.json.value("journal_entries").toInteger()),
            committed("select count(distinct chave) from tarvo_fis.lancamento_contabil where codigo_empresa = 9506"));
  EXPECT_EQ(warned.json.value("journal_entries").toInteger(), 2);
  EXPECT_EQ(lines, "4");
  EXPECT_EQ(committed("select to_char(debit, 'FM990.00') || '/' || to_char(credit, 'FM990.00') || '/' || unbalanced "
                      "from tarvo_ctb.posting_run_history where id_run = " +
                      std::to_string(qint64(warned.json.value("run_id").toDouble()))),
            "95.50/94.50/1");
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9506");
}

// The account the structure re-validation makes valid is committed by the re-validation, before
// the posting's transaction; the guard inside that transaction still refuses the unbalanced entry.
TEST_F(TarvoPost, RefuseUnbalancedStillRefusesAfterTheStructureRevalidation) {
  QTemporaryDir dir;
  const QString preview = dir.filePath(QStringLiteral("previa.csv"));
  const Outcome o = run(selection("9507") << QStringLiteral("--refuse-unbalanced") << QStringLiteral("--progress")
                                          << QStringLiteral("--preview-csv") << preview);
  EXPECT_EQ(o.exitCode, 3) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "unbalanced");
  EXPECT_TRUE(o.err.contains(QStringLiteral("tarvo-post: Validando a estrutura do plano de contas...")))
      << o.err.toStdString();
  EXPECT_EQ(committed("select estrutura_valida from tarvo_fis.conta_contabil where codigo_conta_contabil = 950702"),
            "1");
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9507"), "0");
  EXPECT_EQ(committed("select outcome || '/' || message from tarvo_ctb.posting_run_history where id_run = " +
                      std::to_string(qint64(o.json.value("run_id").toDouble()))),
            "refused/não processado: lançamentos desbalanceados");
  // Nothing was posted, so there is no preview to write: said, and the file is not made.
  EXPECT_EQ(o.json.value("file_errors").toArray().size(), 1) << o.out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(preview));
  execRaw(connectRaw().get(),
          "update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil = 950702");
}

// A summary that does not reach stdout fails the command, the run staying recorded; a closed
// descriptor never becomes the database's socket (the progress would be written into it).
TEST_F(TarvoPost, AnOutputThatCannotBeWrittenFailsTheCommandAndNothingWritesIntoTheSocket) {
  const struct {
    const char* name;
    const char* redirection;  // applied by the shell before the command starts
    int exitCode;
  } cases[] = {
      {"full stdout", ">/dev/full", 1},
      {"closed stdout", ">&-", 1},
      {"closed stderr", "2>&- >\"$0.out\"", 0},
      {"everything closed", "<&- >&- 2>&-", 1},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string last = committed("select coalesce(max(id_run), 0) from tarvo_ctb.posting_run");
    QProcess p;
    p.setProcessEnvironment(environment());
    const QString script = QStringLiteral("exec \"$@\" ") + QString::fromLatin1(c.redirection);
    p.start(
        QStringLiteral("sh"),
        QStringList{QStringLiteral("-c"), script, dir.filePath(QStringLiteral("saida")), QStringLiteral(TARVO_POST_EXE)}
            << selection("9501") << QStringLiteral("--simulate"));
    ASSERT_TRUE(p.waitForStarted(10000));
    const Outcome o = finish(p);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
    EXPECT_EQ(committed("select string_agg(outcome, ',') from tarvo_ctb.posting_run where codigo_empresa = 9501 "
                        "and id_run > " +
                        last),
              "simulated");
  }
  QFile out(dir.filePath(QStringLiteral("saida.out")));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_TRUE(out.readAll().startsWith("{\"")) << "the summary of the run with stderr closed";
}

TEST_F(TarvoPost, OneFileGivenTwiceInAnotherSpellingOrThroughALinkIsRefused) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.csv"));
  ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("sub"))));
  ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("elo.csv"))));
  QFile existing(dir.filePath(QStringLiteral("b.csv")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  ASSERT_EQ(::link(QFile::encodeName(existing.fileName()).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("duro.csv"))).constData()),
            0);
  const struct {
    const char* first;
    QString a;
    const char* second;
    QString b;
  } cases[] = {
      {"--findings-csv", file, "--findings-pdf", dir.filePath(QStringLiteral("sub/../a.csv"))},
      {"--findings-csv", file, "--preview-csv", dir.filePath(QStringLiteral("./a.csv"))},
      {"--findings-pdf", dir.filePath(QStringLiteral("elo.csv")), "--preview-csv", file},
      {"--findings-csv", existing.fileName(), "--findings-pdf", dir.filePath(QStringLiteral("duro.csv"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.a.toStdString() + " " + c.second + " " + c.b.toStdString());
    const Outcome o = run(selection("9501") << QStringLiteral("--simulate") << QString::fromLatin1(c.first) << c.a
                                            << QString::fromLatin1(c.second) << c.b);
    EXPECT_EQ(o.exitCode, 2) << o.err.toStdString();
    EXPECT_EQ(o.json.value("outcome").toString(), "refused");
    EXPECT_TRUE(o.err.contains(QStringLiteral("não podem ser o mesmo arquivo"))) << o.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
  }
}

TEST_F(TarvoPost, AClosedFiscalYearStopsTheRunWithExitThree) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("encerrado.csv"));
  const Outcome o = run(selection("9502", "01/06/2023", "30/06/2023") << QStringLiteral("--findings-csv") << csv);
  EXPECT_EQ(o.exitCode, 3) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "stopped");
  EXPECT_EQ(o.json.value("findings").toInt(), 1);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9502"), "0");
  const auto rows = readCsvWithPython(csv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][4], QStringLiteral("EX2023"));
  EXPECT_EQ(recordOutcome(o.json.value("run_id").toDouble()), "stopped/-/1");
  // Why it stopped, naming the fiscal year, in the summary and in the record.
  const QString why = QStringLiteral("Existe um encerramento do exercício EX2023 no período; nada foi gerado.");
  EXPECT_EQ(o.json.value("message").toString(), why);
  EXPECT_EQ(committed("select message from tarvo_ctb.posting_run_history where id_run = " +
                      std::to_string(qint64(o.json.value("run_id").toDouble()))),
            why.toStdString());
}

TEST_F(TarvoPost, AFailingGenerationExitsOneWithTheDatabasesMessageAndIsRecordedAsFailed) {
  const Outcome o = run(selection("9503"));
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.json.value("outcome").toString(), "failed");
  // P0001 raised on purpose: the database's message is its own first line.
  EXPECT_TRUE(o.err.contains(QStringLiteral("tarvo-post: Lançamento contábil recusado pelo servidor de teste.")))
      << o.err.toStdString();
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9503"), "0");
  EXPECT_EQ(committed("select outcome from tarvo_ctb.posting_run_history where codigo_empresa = 9503 "
                      "order by id_run desc limit 1"),
            "failed");
  // The JSON: the short message a user reads, the whole text on its own, the run's record.
  EXPECT_EQ(o.json.value("message").toString(), QStringLiteral("Lançamento contábil recusado pelo servidor de teste."));
  EXPECT_TRUE(o.json.value("technical").toString().startsWith(QStringLiteral("Lançamento contábil recusado")));
  EXPECT_TRUE(o.json.value("technical").toString().contains(QStringLiteral("SQLSTATE: P0001")));
  const double runId = o.json.value("run_id").toDouble();
  ASSERT_GT(runId, 0) << o.out.toStdString();
  EXPECT_EQ(recordOutcome(runId), "failed/-/-");
  EXPECT_EQ(
      committed("select message || '|' || technical from tarvo_ctb.posting_run_history where id_run = " +
                std::to_string(qint64(runId))),
      "Lançamento contábil recusado pelo servidor de teste.|" + o.json.value("technical").toString().toStdString());
}

// Accounts marked invalid are re-validated before the run, root by root in descending order,
// with the progress on stderr: a root the server refuses is told and left behind; accounts
// that stay invalid stop the run with their findings.
TEST_F(TarvoPost, AccountsMarkedInvalidAreRevalidatedFirstAndThoseThatStayInvalidStopTheRun) {
  auto validity = [](int account) {
    return committed("select estrutura_valida from tarvo_fis.conta_contabil where codigo_conta_contabil = " +
                     std::to_string(account));
  };
  const QString starts = QStringLiteral("tarvo-post: Validando a estrutura do plano de contas...\n");
  const QString ends = QStringLiteral("tarvo-post: Validação da Estrutura do Plano de Contas Concluído.\n");

  // Only 1.1, whose structure is sound: it becomes valid and the run posts.
  Outcome o = run(selection("9505") << QStringLiteral("--progress"));
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(starts + QStringLiteral("tarvo-post: 1/1 (100%) 1.1\n") + ends)) << o.err.toStdString();
  EXPECT_EQ(validity(950502), "1");
  EXPECT_EQ(o.json.value("outcome").toString(), "posted");
  EXPECT_EQ(o.json.value("findings").toInt(), 0);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9505"), "2");

  // 1.1 again, 1.9 (refused by the server) and 3.1.1.1, whose upper account 3.1.1 is missing
  // (its root is 3.1).
  execRaw(connectRaw().get(),
          "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9505;"
          "update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil in (950502, 950702);"
          "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, classificacao, descricao, "
          "nivel, estrutura_valida, ativa) values (950505, 9505, '3.1.1.1', 'ANALITICA', 4, 0, 1), "
          "(950506, 9505, '1.9', 'BANCOS', 2, 0, 1)");
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("estrutura.csv"));
  o = run(selection("9505") << QStringLiteral("--progress") << QStringLiteral("--findings-csv") << csv);
  EXPECT_EQ(o.exitCode, 3) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(starts +
                             QStringLiteral("tarvo-post: 1/3 (33%) 3.1\n"
                                            "tarvo-post: Erro ao executar procedimento de atualização: "
                                            "Conta 1.9 recusada pelo servidor de teste.\nSQLSTATE: P0001\n"
                                            "tarvo-post: 2/3 (66%) 1.9\n"
                                            "tarvo-post: 3/3 (100%) 1.1\n") +
                             ends))
      << o.err.toStdString();
  EXPECT_EQ(validity(950502), "1");
  EXPECT_EQ(validity(950505), "0");
  EXPECT_EQ(validity(950506), "0");  // its call was rolled back
  EXPECT_EQ(o.json.value("outcome").toString(), "stopped");
  EXPECT_EQ(o.json.value("findings").toInt(), 1);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9505"), "0");
  const auto rows = readCsvWithPython(csv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].mid(2, 3).join(u'|'), QStringLiteral("950505|PLANO DE CONTAS|3.1.1.1"));
  EXPECT_EQ(rows[1][5],
            QStringLiteral("Conta 3.1.1.1 - ANALITICA: conta superior 3.1.1 não cadastrada no plano de contas."));
}

TEST_F(TarvoPost, BadArgumentsAndSelectionsAreRefusedWithExitTwoAndTouchNothing) {
  const std::string before = committed("select count(*) from tarvo_ctb.posting_run_history");
  struct Case {
    QStringList args;
    const char* message;
  };
  const Case cases[] = {
      {{"--company", "9501", "--from", "31/03/2025", "--to", "01/03/2025"},
       "Período inicial não pode ser maior que o final !"},
      {{"--company", "9599", "--from", "01/03/2025", "--to", "31/03/2025"}, "A empresa 9599 não existe"},
      {{"--company", "7", "--from", "01/03/2025", "--to", "31/03/2025"}, "A empresa 07 não existe"},
      {{"--company", "9501", "--branch", "7", "--from", "01/03/2025", "--to", "31/03/2025"},
       "Filial 7 inválida para a empresa 9501"},
      {{"--company", "9501", "--origin", "77", "--from", "01/03/2025", "--to", "31/03/2025"}, "Origem 77 inválida"},
      // The demo's company 3 is an associated company of 1: the window locks its branch box to
      // the company's own entry (key 4), so neither the head office nor "all" may be asked for.
      {{"--company", "3", "--branch", "1", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate"},
       "A empresa 03 é coligada: só pode ser processada pela sua própria filial, 4 = "},
      {{"--company", "3", "--branch", "0", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate"},
       "A empresa 03 é coligada: só pode ser processada pela sua própria filial, 4 = "},
      {{"--company", "9501", "--from", "01/03/2025", "--to", "31/03/2025", "--findings-csv", "/nao/existe/a.csv"},
       "a pasta não existe"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.exitCode, 2) << c.message;
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.message))) << o.err.toStdString();
  }
  EXPECT_EQ(committed("select count(*) from tarvo_ctb.posting_run_history"), before);
  EXPECT_EQ(committed("select count(*) from tarvo_ctb.posting_run_history"), before);
  // Without --branch the command takes what the window preselects: the company's own entry.
  const Outcome own = run({"--company", "3", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate", "--json"});
  EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
  EXPECT_EQ(own.json.value("branch").toDouble(), 4);
  EXPECT_EQ(own.json.value("outcome").toString(), "simulated");
  const Outcome plain =
      run({"--company", "9501", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate", "--json"});
  EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  EXPECT_EQ(plain.json.value("branch").toDouble(), 0);
  const Outcome help = run({QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("Códigos de saída")));
}

TEST_F(TarvoPost, AHeldScopeRefusesTheRunWithExitTwoAndSaysWhoHoldsIt) {
  PgConnPtr holder = connectRaw("tarvo_demo");
  execRaw(holder.get(), "set role tarvo_user");
  execRaw(holder.get(),
          "call tarvo_ctb.pkg_posting_scope$acquire(9501, date '2025-03-15', "
          "timestamp '2025-04-15', 'estacao-vizinha')");
  ASSERT_EQ(scalarRaw(holder.get(), "select coalesce(tarvo_ctb.pkg_posting_scope$refusal(), 'livre')"), "livre");
  const std::string before = checksum();
  const Outcome o = run(selection("9501") << QStringLiteral("--simulate"));
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.json.value("outcome").toString(), "refused");
  EXPECT_TRUE(o.json.value("message").toString().contains(
      QStringLiteral("iniciado por tarvo_demo na estação estacao-vizinha em ")))
      << o.out.toStdString();
  EXPECT_TRUE(o.err.contains(QStringLiteral("Já existe um processamento em andamento para a empresa 9501")));
  EXPECT_EQ(checksum(), before);
  EXPECT_EQ(recordOutcome(o.json.value("run_id").toDouble()).substr(0, 8), "refused/");

  // The session's end frees the scope (closing a connection ends its backend a moment later).
  const std::string pid = std::to_string(PQbackendPID(holder.get()));
  holder.reset();
  for (int i = 0; i < 200 && committed("select count(*) from pg_stat_activity where pid = " + pid) != "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(run(selection("9501") << QStringLiteral("--simulate")).exitCode, 0);
}

TEST_F(TarvoPost, TwoCommandsAtOnceExactlyOneRuns) {
  QProcess first, second;
  start(first, selection("9504"));
  start(second, selection("9504", "10/03/2025", "10/03/2025"));
  const Outcome a = finish(first), b = finish(second);
  EXPECT_EQ((a.exitCode == 0) + (b.exitCode == 0), 1) << a.err.toStdString() << b.err.toStdString();
  EXPECT_EQ((a.exitCode == 2) + (b.exitCode == 2), 1)
      << a.exitCode << " " << b.exitCode << ": " << a.err.toStdString() << b.err.toStdString();
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9504");
}

TEST_F(TarvoPost, AKilledClientsRunIsNeverRecordedAsPosted) {
  QProcess p;
  start(p, selection("9504"));
  // Wait until its generation is under way (its run is recorded as running), then kill it.
  std::string running;
  for (int i = 0; i < 200 && running.empty(); ++i) {
    running = committed(
        "select session_pid from tarvo_ctb.posting_run_history where codigo_empresa = 9504 "
        "and outcome = 'running'");
    if (running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(running.empty());
  p.kill();
  p.waitForFinished(10000);
  // The backend ends once it notices its client is gone (at the latest after the slow insert).
  for (int i = 0; i < 300 && committed("select count(*) from pg_stat_activity where pid = " + running) != "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string outcome =
      committed("select outcome from tarvo_ctb.posting_run_history where session_pid = " + running +
                " and codigo_empresa = 9504 order by id_run desc limit 1");
  EXPECT_TRUE(outcome == "interrupted" || outcome == "failed" || outcome.empty()) << outcome;
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9504");
}

TEST_F(TarvoPost, HistoryListsTheLastRunsNewestFirst) {
  // Other test programs record runs meanwhile: this test makes three of its own, then finds
  // its newest one by id in the list instead of expecting it on top.
  double ours = 0;
  for (int i = 0; i < 3; ++i) {
    const Outcome s = run(selection("9501") << QStringLiteral("--simulate") << QStringLiteral("--json"));
    ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
    ours = QJsonDocument::fromJson(s.out.toUtf8()).object().value("run_id").toDouble();
  }
  ASSERT_GT(ours, 0);
  const Outcome o = run({QStringLiteral("--history"), QStringLiteral("50"), QStringLiteral("--json")});
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  const QJsonArray runs = QJsonDocument::fromJson(o.out.toUtf8()).array();
  ASSERT_GE(runs.size(), 3);
  QJsonObject newest;
  for (int i = 0; i < runs.size(); ++i) {
    const QJsonObject entry = runs[i].toObject();
    if (i > 0) {
      EXPECT_LT(entry.value("run_id").toDouble(), runs[i - 1].toObject().value("run_id").toDouble());
    }
    if (entry.value("run_id").toDouble() == ours) newest = entry;
  }
  ASSERT_FALSE(newest.isEmpty());
  EXPECT_EQ(newest.value("kind").toString(), "simulation");
  EXPECT_EQ(newest.value("program").toString(), "tarvo-post");
  EXPECT_EQ(newest.value("db_user").toString(), "tarvo_demo");
  EXPECT_EQ(newest.value("company").toDouble(), 9501);
  EXPECT_EQ(newest.value("outcome").toString(), "simulated");
  const Outcome text = run({QStringLiteral("--history"), QStringLiteral("50")});
  EXPECT_TRUE(text.out.contains(QStringLiteral("simulação"))) << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(QStringLiteral("01/03/2025 a 31/03/2025"))) << text.out.toStdString();
}

// The history of tarvo_ctb.posting_run as the command prints it, for rows a test wrote itself.
class TarvoPostHistory : public TarvoPost {
protected:
  // A run row as some program left it; returns its id. A running row of session pid 0 is a
  // run whose session is gone.
  static std::string insertRun(const std::string& kind, const std::string& outcome, const std::string& message,
                               const std::string& technical = {}) {
    auto c = connectRaw();
    const char* values[] = {kind.c_str(), outcome.c_str(), message.empty() ? nullptr : message.c_str(),
                            technical.empty() ? nullptr : technical.c_str()};
    PGresult* r = PQexecParams(
        c.get(),
        "insert into tarvo_ctb.posting_run (kind, program, workstation, codigo_empresa, id_filial, data_inicial, "
        "data_final, id_origem, outcome, message, technical, session_pid, finished_at) values ($1, 'teste-historico', "
        "'estacao-h', 9501, 0, date '2025-03-01', date '2025-03-31', 0, $2, $3, $4, 0, "
        "case when $2 = 'running' then null else clock_timestamp() end) returning id_run",
        4, nullptr, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    const std::string id = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return id;
  }
  static void TearDownTestSuite() {
    execRaw(connectRaw().get(), "delete from tarvo_ctb.posting_run where program = 'teste-historico'");
    TarvoPost::TearDownTestSuite();
  }
  // The text line of a run, from a history long enough to hold it.
  static QString lineOf(const Outcome& history, const std::string& id) {
    for (const QString& line : history.out.split(u'\n'))
      if (line.startsWith(QString::fromStdString(id) + QStringLiteral("  "))) return line;
    ADD_FAILURE() << "run " << id << " is not in the history";
    return {};
  }
  static QJsonObject entryOf(const Outcome& history, const std::string& id) {
    for (const QJsonValue& v : QJsonDocument::fromJson(history.out.toUtf8()).array())
      if (qint64(v.toObject().value("run_id").toDouble()) == std::stoll(id)) return v.toObject();
    ADD_FAILURE() << "run " << id << " is not in the JSON history";
    return {};
  }
};

TEST_F(TarvoPostHistory, EveryRunIsOneLineAndAFailureShowsItsDerivedMessageFirst) {
  const std::string failed =
      insertRun("posting", "failed", "A conexão com o banco de dados foi perdida.\nFeche o sistema.",
                "server closed the connection unexpectedly\nSQLSTATE: 08006");
  const std::string old = insertRun("simulation", "simulated", "primeira linha\r\nsegunda linha");
  const Outcome text = run({QStringLiteral("--history"), QStringLiteral("500")});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  static const QRegularExpression runLine(QStringLiteral("^\\d+  \\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}  "));
  for (const QString& line : text.out.split(u'\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(runLine.match(line).hasMatch()) << "not a run of its own: " << line.toStdString();
  EXPECT_TRUE(
      lineOf(text, failed)
          .endsWith(QStringLiteral(
              "  A conexão com o banco de dados foi perdida. / Feche o sistema. -- server closed the connection unexpectedly / "
              "SQLSTATE: 08006")))
      << lineOf(text, failed).toStdString();
  EXPECT_TRUE(lineOf(text, old).endsWith(QStringLiteral("  primeira linha / segunda linha")));

  const Outcome json = run({QStringLiteral("--history"), QStringLiteral("500"), QStringLiteral("--json")});
  const QJsonObject entry = entryOf(json, failed);
  EXPECT_EQ(entry.value("message").toString(),
            QStringLiteral("A conexão com o banco de dados foi perdida.\nFeche o sistema."));
  EXPECT_EQ(entry.value("technical").toString(),
            QStringLiteral("server closed the connection unexpectedly\nSQLSTATE: 08006"));
  EXPECT_TRUE(entry.value("work_ms").isNull());  // recorded before the work time was kept
}

TEST_F(TarvoPostHistory, APostingWhoseSessionDiedReadsAsAnUnknownOutcomeWithHowToCheckIt) {
  const std::string posting = insertRun("posting", "running", "");
  const std::string simulation = insertRun("simulation", "running", "");
  const Outcome text = run({QStringLiteral("--history"), QStringLiteral("500")});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_TRUE(
      lineOf(text, posting)
          .contains(QStringLiteral(
              "resultado desconhecido: a sessão terminou durante o processamento; confira os lançamentos do período")))
      << lineOf(text, posting).toStdString();
  EXPECT_TRUE(
      lineOf(text, simulation).contains(QStringLiteral("a sessão terminou durante a simulação; nada foi gravado")))
      << lineOf(text, simulation).toStdString();
  const Outcome json = run({QStringLiteral("--history"), QStringLiteral("500"), QStringLiteral("--json")});
  const QJsonObject entry = entryOf(json, posting);
  EXPECT_EQ(entry.value("outcome").toString(), "interrupted");
  EXPECT_TRUE(entry.value("message").toString().startsWith(QStringLiteral("resultado desconhecido")));
}

TEST_F(TarvoPost, FindingsTargetsThatAreNotRegularFilesAreRefusedBeforeAnythingRuns) {
  const std::string before = committed("select count(*) from tarvo_ctb.posting_run_history");
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("fila"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  QStringList targets{fifo};
  // A device node, as a job run by root may be pointed at (the numbers of /dev/full).
  const QString device = dir.filePath(QStringLiteral("full"));
  if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0)
    targets << device;
  else
    EXPECT_NE(::geteuid(), 0u) << "root cannot make a device node";
  for (const QString& target : targets) {
    for (const char* option : {"--findings-csv", "--findings-pdf"}) {
      SCOPED_TRACE(std::string(option) + " " + target.toStdString());
      const Outcome o = run(selection("9501") << QString::fromLatin1(option) << target);
      EXPECT_EQ(o.exitCode, 2) << o.err.toStdString();
      EXPECT_EQ(o.json.value("outcome").toString(), "refused");
      EXPECT_TRUE(o.err.contains(QStringLiteral("já existe e não é um arquivo comum"))) << o.err.toStdString();
      EXPECT_FALSE(o.err.contains(QStringLiteral("gravad"))) << o.err.toStdString();
      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
      EXPECT_FALSE(S_ISREG(st.st_mode)) << "replaced by a regular file";
    }
  }
  EXPECT_EQ(committed("select count(*) from tarvo_ctb.posting_run_history"), before);
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9501"), "0");
}

TEST_F(TarvoPost, OnAFullDiskThePostingStaysPostedTheFilesAreUntouchedAndTheCommandFails) {
  // A 64 KiB file system in a mount namespace of the command's own, filled up after two old
  // findings files were put there.
  QTemporaryDir dir;
  const QString mount = dir.filePath(QStringLiteral("disco"));
  ASSERT_TRUE(QDir().mkdir(mount));
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=64k tarvo-teste \"$0\" || exit 97\n"
      "cd \"$0\" && printf antigo > a.csv && printf antigo > a.pdf\n"
      "dd if=/dev/zero of=enche bs=1k count=1024 2>/dev/null\n"
      "\"$@\"; rc=$?\n"
      "ls -A > \"$0.ls\"; cat a.csv > \"$0.csv\"; cat a.pdf > \"$0.pdf\"\n"
      "exit $rc\n");
  QProcess p;
  p.setProcessEnvironment(environment());
  p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                 script, mount, QStringLiteral(TARVO_POST_EXE)}
                                         << selection("9501") << QStringLiteral("--findings-csv") << mount + "/a.csv"
                                         << QStringLiteral("--findings-pdf") << mount + "/a.pdf");
  ASSERT_TRUE(p.waitForStarted(10000)) << "unshare is missing";
  const Outcome o = finish(p);
  if (o.exitCode == 97 || (o.exitCode == 1 && o.err.contains(QStringLiteral("unshare:"))))
    GTEST_SKIP() << "no tmpfs can be mounted here (not root, no user namespaces): " << o.err.toStdString();

  EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "posted") << o.out.toStdString();
  EXPECT_EQ(o.json.value("entries").toInt(), 2);
  const QJsonArray fileErrors = o.json.value("file_errors").toArray();
  ASSERT_EQ(fileErrors.size(), 2) << o.out.toStdString();
  EXPECT_TRUE(fileErrors[0].toString().contains(mount + "/a.csv"));
  EXPECT_TRUE(fileErrors[1].toString().contains(mount + "/a.pdf"));
  // The system's words through Qt's own Portuguese (LANGUAGE 1 under C.UTF-8).
  for (const QJsonValue& e : fileErrors)
    EXPECT_TRUE(e.toString().contains(QString::fromUtf8("Não há mais espaço no dispositivo")))
        << e.toString().toStdString();
  EXPECT_FALSE(o.err.contains(QStringLiteral("gravadas em CSV"))) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QStringLiteral("gravado em PDF"))) << o.err.toStdString();
  // The old files as they were, nothing left beside them; the posting committed and recorded.
  for (const char* file : {".csv", ".pdf"}) {
    QFile f(mount + QString::fromLatin1(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antigo")) << file;
  }
  QFile listing(mount + ".ls");
  ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(listing.readAll()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{"a.csv", "a.pdf", "enche"}));
  EXPECT_EQ(committed("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9501"), "2");
  EXPECT_EQ(recordOutcome(o.json.value("run_id").toDouble()), "posted/2/2");
  execRaw(connectRaw().get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9501");
}

TEST_F(TarvoPost, WithoutTheReportsFontsNoPdfIsWrittenAndNothingRuns) {
  // A font configuration with no font at all.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("fontes"))));
  QFile config(dir.filePath(QStringLiteral("fonts.conf")));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                              "  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n</fontconfig>\n")
                   .arg(dir.filePath(QStringLiteral("fontes")), dir.filePath(QStringLiteral("cache")))
                   .toUtf8());
  config.close();
  const std::string before = committed("select count(*) from tarvo_ctb.posting_run_history");
  const QString pdf = dir.filePath(QStringLiteral("achados.pdf"));
  QProcess p;
  QProcessEnvironment env = environment();
  env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TARVO_POST_EXE),
          selection("9501") << QStringLiteral("--simulate") << QStringLiteral("--findings-pdf") << pdf);
  ASSERT_TRUE(p.waitForStarted(10000));
  const Outcome o = finish(p);
  EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
  EXPECT_EQ(o.json.value("outcome").toString(), "failed");
  const QString message = o.json.value("message").toString();
  EXPECT_TRUE(message.contains(QStringLiteral("\"Arial\"")) &&
              message.contains(QStringLiteral("\"Liberation Sans\"")) &&
              message.contains(QStringLiteral("fonts-liberation")))
      << message.toStdString();
  EXPECT_TRUE(o.err.contains(message)) << o.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(pdf));
  EXPECT_TRUE(o.json.value("run_id").isNull());
  EXPECT_EQ(committed("select count(*) from tarvo_ctb.posting_run_history"), before);
}

TEST_F(TarvoPost, AConnectionFailureIsSaidInPortugueseFirstThenInLibpqsWords) {
  const QString socketDir = QString::fromLocal8Bit(qgetenv("PGHOST"));
  const struct {
    const char* name;
    QString conninfo;
    const char* sentence;
    const char* libpq;  // part of libpq's own text
  } cases[] = {
      {"server down", QStringLiteral("host=/nao/existe dbname=tarvo"), "Não foi possível conectar ao banco de dados.",
       "No such file or directory"},
      {"unknown user", QStringLiteral("host=%1 dbname=tarvo user=ninguem_aqui").arg(socketDir),
       "Não foi possível conectar ao banco de dados.", "ninguem_aqui"},
      {"bad conninfo", QStringLiteral("host=/tmp port"),
       "Não foi possível conectar ao banco de dados: o texto de conexão (--conninfo) é inválido.", "port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run(selection("9501") << QStringLiteral("--conninfo") << c.conninfo);
    EXPECT_EQ(o.exitCode, 1);
    const QStringList lines = o.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << o.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("tarvo-post: ") + QString::fromUtf8(c.sentence));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("tarvo-post: informações técnicas: "))) << lines[1].toStdString();
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.libpq))) << o.err.toStdString();
    EXPECT_EQ(o.json.value("message").toString(), QString::fromUtf8(c.sentence));
    EXPECT_TRUE(o.json.value("technical").toString().contains(QString::fromUtf8(c.libpq)));
    EXPECT_FALSE(o.json.value("technical").toString().contains(QStringLiteral("SQLSTATE")));  // libpq's text alone
  }
}

TEST_F(TarvoPost, RunLikeCronItWritesNothingToStderrButItsOwnLines) {
  // cron's environment: PATH, HOME, LOGNAME and nothing else (no XDG_RUNTIME_DIR, no display).
  QProcessEnvironment cron;
  cron.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  cron.insert(QStringLiteral("HOME"), QDir::homePath());
  cron.insert(QStringLiteral("LOGNAME"), QStringLiteral("root"));
  cron.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(kRolePassword));  // set in the crontab
  const QString conninfo =
      QStringLiteral("host=%1 dbname=tarvo user=tarvo_demo").arg(QString::fromLocal8Bit(qgetenv("PGHOST")));
  QTemporaryDir dir;
  const QString stop =
      QStringLiteral("tarvo-post: Existe um encerramento do exercício EX2023 no período; nada foi gerado.\n");
  const struct {
    const char* name;
    QStringList args;
    int exitCode;
    QString err;  // all of stderr
    int summaryLines;
  } runs[] = {
      {"history", {"--history", "3", "--conninfo", conninfo}, 0, {}, -1},
      // No terminal, no --progress: a run that succeeds says nothing on stderr.
      {"simulation with both files",
       selection("9501") << "--simulate"
                         << "--conninfo" << conninfo << "--findings-csv" << dir.filePath("a.csv") << "--findings-pdf"
                         << dir.filePath("a.pdf"),
       0,
       {},
       1},
      {"text summary",
       {"--company", "9501", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate", "--conninfo", conninfo},
       0,
       {},
       2},
      // One that stops says why, and nothing of its progress.
      {"stopped by a closing", selection("9502", "01/06/2023", "30/06/2023") << "--conninfo" << conninfo, 3, stop, 1},
      // --quiet: the errors and the --json line alone; no text summary.
      {"quiet",
       {"--company", "9501", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate", "--quiet", "--conninfo",
        conninfo},
       0,
       {},
       0},
      {"quiet with json",
       selection("9501") << "--simulate"
                         << "--quiet"
                         << "--conninfo" << conninfo,
       0,
       {},
       1},
      {"quiet and stopped",
       {"--company", "9502", "--from", "01/06/2023", "--to", "30/06/2023", "--quiet", "--conninfo", conninfo},
       3,
       stop,
       0},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    QProcess p;
    p.setProcessEnvironment(cron);
    p.start(QStringLiteral(TARVO_POST_EXE), r.args);
    ASSERT_TRUE(p.waitForStarted(10000));
    const Outcome o = finish(p);
    EXPECT_EQ(o.exitCode, r.exitCode) << o.err.toStdString();
    EXPECT_EQ(o.err, r.err);
    if (r.summaryLines >= 0) {
      EXPECT_EQ(o.out.count(u'\n'), r.summaryLines) << o.out.toStdString();
    }
  }
  // --progress under cron: the steps as plain lines.
  QProcess p;
  p.setProcessEnvironment(cron);
  p.start(QStringLiteral(TARVO_POST_EXE), selection("9501") << "--simulate"
                                                            << "--progress"
                                                            << "--conninfo" << conninfo);
  ASSERT_TRUE(p.waitForStarted(10000));
  const Outcome o = finish(p);
  EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.startsWith(QStringLiteral("tarvo-post: Simulando a contabilização de 9501-TESTE POST GERA...\n")))
      << o.err.toStdString();
  for (const QString& line : o.err.split(u'\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(line.startsWith(QStringLiteral("tarvo-post: "))) << "not ours: " << line.toStdString();
}

}
