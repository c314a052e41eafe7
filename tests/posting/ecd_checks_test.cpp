// The digital bookkeeping's checks on what a generation wrote: each planted case found by its
// check and by no other, a clean selection at zero everywhere, the list of entries capped with
// the count exact, and the guard that refuses a posting inside its transaction.
#include "Database.h"
#include "EcdChecks.h"
#include "FakePostingHost.h"
#include "PostingPipeline.h"
#include "PostingPreview.h"
#include "Query.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr int kCompany = 9481;

// Company 9481: 1 and 3 are synthetic, 1.1 and 3.1 analytic and mapped, 1.2 analytic without a
// mapping, 3.2 mapped but inactive (the routine refuses it: a trigger writes it into 948107's
// credit line). 2024 is a closed fiscal year with no closing run, which the routine lets
// through. One document a day, each breaking one rule; 948109 and 948110 (dated before the
// others) are clean; 948120 to 948220 (101 documents) all lack their description.
const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values (9481, 'TESTE ECD');
insert into tarvo.empresas_permitidas (codigo_empresa) values (9481);
insert into tarvo_fis.origem (id_origem, descricao) values (1, 'Vendas') on conflict (id_origem) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1, 'Venda - total do documento'), (2, 'Venda - receita') on conflict (id_operacao) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (9481, 'Teste ECD - conta sintética'), (9482, 'Teste ECD - conta sem referencial');
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa) values
  (948101, 9481, '1', 'ATIVO', 1, 1, 1), (948102, 9481, '1.1', 'CAIXA', 2, 1, 1),
  (948103, 9481, '3', 'RECEITA', 1, 1, 1), (948104, 9481, '3.1', 'VENDAS', 2, 1, 1),
  (948105, 9481, '1.2', 'BANCO', 2, 1, 1), (948106, 9481, '3.2', 'SERVIÇOS', 2, 1, 0);
insert into tarvo_ctb.referential_mapping (codigo_empresa, codigo_conta_contabil, codigo_referencial) values
  (9481, 948102, '1.01.01.01.01'), (9481, 948104, '3.01.01.01.01'), (9481, 948106, '3.01.01.01.02');
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito) values
  (9481, 1, 1, 948102, null), (9481, 1, 2, null, 948104),
  (9481, 1, 9481, 948101, null), (9481, 1, 9482, 948105, null);
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa) values
  (94814, '2024', '2024-01-01', '2024-12-31', 'E', 9481),
  (94815, '2025', '2025-01-01', '2025-12-31', 'A', 9481);
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor, historico) values
  (948101, 9481, null, 1, 'NF-e', 'T948101', '2025-03-03', 9481, 10.00, null),
  (948101, 9481, null, 1, 'NF-e', 'T948101', '2025-03-03', 2,    10.00, null),
  (948102, 9481, null, 1, 'NF-e', 'T948102', '2025-03-04', 9482, 20.00, null),
  (948102, 9481, null, 1, 'NF-e', 'T948102', '2025-03-04', 2,    20.00, null),
  (948103, 9481, null, 1, 'NF-e', 'T948103', '2025-03-05', 1,    30.00, '   '),
  (948103, 9481, null, 1, 'NF-e', 'T948103', '2025-03-05', 2,    30.00, 'Venda T948103'),
  (948104, 9481, null, 1, 'NF-e', 'T948104', '2025-03-06', 1,    40.00, null),
  (948104, 9481, null, 1, 'NF-e', 'T948104', '2025-03-06', 1,    41.00, null),
  (948104, 9481, null, 1, 'NF-e', 'T948104', '2025-03-06', 2,    40.00, null),
  (948104, 9481, null, 1, 'NF-e', 'T948104', '2025-03-06', 2,    41.00, null),
  (948105, 9481, null, 1, 'NF-e', 'T948105', '2025-03-07', 1,    50.00, null),
  (948105, 9481, null, 1, 'NF-e', 'T948105', '2025-03-10', 2,    50.00, null),
  (948106, 9481, null, 1, 'NF-e', 'T948106', '2024-06-03', 1,    60.00, null),
  (948106, 9481, null, 1, 'NF-e', 'T948106', '2024-06-03', 2,    60.00, null),
  (948107, 9481, null, 1, 'NF-e', 'T948107', '2025-03-11', 1,    70.00, null),
  (948107, 9481, null, 1, 'NF-e', 'T948107', '2025-03-11', 2,    70.00, null),
  (948108, 9481, null, 1, 'NF-e', 'T948108', '2025-03-12', 1,    80.00, null),
  (948108, 9481, null, 1, 'NF-e', 'T948108', '2025-03-12', 2,    80.00, null),
  (948109, 9481, null, 1, 'NF-e', 'T948109', '2025-03-13', 1,    90.00, null),
  (948109, 9481, null, 1, 'NF-e', 'T948109', '2025-03-13', 2,    90.00, null),
  (948110, 9481, null, 1, 'NF-e', 'T948110', '2025-03-01', 1,    15.00, null),
  (948110, 9481, null, 1, 'NF-e', 'T948110', '2025-03-01', 2,    15.00, null);
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor, historico)
select 948120 + n, 9481, null, 1, 'NF-e', 'T' || (948120 + n), '2025-03-20', op, 5.00, ''
  from generate_series(0, 100) n, (values (1), (2)) as o(op);
create function public.teste_ecd_inativa() returns trigger language plpgsql as $$
begin
  new.codigo_conta_contabil := 948106;
  return new;
end $$;
create trigger teste_ecd_inativa before insert on tarvo_fis.lancamento_contabil
  for each row when (new.codigo_empresa = 9481 and new.chave = 948107 and new.natureza = 'C')
  execute function public.teste_ecd_inativa();
)SQL";

const char* const kFixtureRemoval = R"SQL(
drop trigger if exists teste_ecd_inativa on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_ecd_inativa();
drop trigger if exists teste_ecd_desbalanceia on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_ecd_desbalanceia();
delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9481;
delete from tarvo_fis.movimento where codigo_empresa = 9481;
delete from tarvo_fis.configuracao_exercicio where codigo_empresa = 9481;
delete from tarvo_fis.regra_contabil where codigo_empresa = 9481;
delete from tarvo_ctb.referential_mapping where codigo_empresa = 9481;
delete from tarvo_fis.conta_contabil where codigo_empresa = 9481;
delete from tarvo_fis.operacao_contabil where id_operacao in (9481, 9482);
delete from tarvo.empresas_permitidas where codigo_empresa = 9481;
delete from tarvo_fis.empresa where codigo_empresa = 9481;
)SQL";

struct Planted {
  const char* check;  // the one check that must find it
  QDate from, to;
  qint64 entry;
};

class EcdChecksTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    fixture_ = std::make_unique<DemoFixture>(kFixture, kFixtureRemoval);
    unbalanced_.emplace("teste_ecd_desbalanceia", kCompany, 948108);
  }
  static void TearDownTestSuite() {
    unbalanced_.reset();
    fixture_.reset();
  }

  void SetUp() override {
    auto c = connectRaw();
    execRaw(c.get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9481");
    execRaw(conn_.get(), "SET ROLE TARVO_USER");
    db.adopt(conn_.get());
  }

  static PostingSelection days(const QDate& from, const QDate& to) {
    PostingSelection s;
    s.companyCode = kCompany;
    s.companyText = QStringLiteral("9481-TESTE ECD");
    s.startDate = from;
    s.endDate = to;
    return s;
  }

  PostingPipeline::Result simulate(const PostingSelection& s) {
    PostingPipeline p(db, host, pendingFindings, std::nullopt);
    return p.simulate(s);
  }

  PostingPipeline::Result postGuarded(const PostingSelection& s) {
    PostingPipeline p(db, host, pendingFindings,
                      PostingPipeline::Recording{QStringLiteral("teste-ecd"), QStringLiteral("estacao-ecd")});
    PostingPipeline::Flags f = PostingPipeline::posting();
    f.refuseEcdErrors = true;
    return p.run(s, f);
  }

  static int committedLines() {
    auto c = connectRaw();
    return std::stoi(
        scalarRaw(c.get(), "select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9481"));
  }

  static std::string recorded(qint64 runId, const char* column) {
    auto c = connectRaw();
    return scalarRaw(c.get(), std::string("select ") + column +
                                  " from tarvo_ctb.posting_run where id_run = " + std::to_string(runId));
  }

  static inline std::unique_ptr<DemoFixture> fixture_;
  static inline std::optional<UnbalancedEntry> unbalanced_;
  PgConnPtr conn_ = connectRaw("tarvo_demo");
  Database db{QStringLiteral("Data_Base")};
  FakePostingHost host{db};
  double pendingFindings = 0;
};

TEST_F(EcdChecksTest, EachPlantedCaseIsFoundByItsCheckAndByNoOther) {
  const Planted cases[] = {
      {"unbalanced", QDate(2025, 3, 12), QDate(2025, 3, 12), 948108},
      {"multiple_debits_and_credits", QDate(2025, 3, 6), QDate(2025, 3, 6), 948104},
      {"synthetic_or_inactive_account", QDate(2025, 3, 3), QDate(2025, 3, 3), 948101},    // synthetic
      {"synthetic_or_inactive_account", QDate(2025, 3, 11), QDate(2025, 3, 11), 948107},  // inactive
      {"no_referential_mapping", QDate(2025, 3, 4), QDate(2025, 3, 4), 948102},
      {"duplicate_entry_number", QDate(2025, 3, 7), QDate(2025, 3, 10), 948105},
      {"empty_description", QDate(2025, 3, 5), QDate(2025, 3, 5), 948103},
      {"outside_period", QDate(2024, 6, 3), QDate(2024, 6, 3), 948106},
  };
  for (const Planted& planted : cases) {
    SCOPED_TRACE(std::string(planted.check) + " " + std::to_string(planted.entry));
    const PostingPipeline::Result r = simulate(days(planted.from, planted.to));
    ASSERT_EQ(r.outcome, PostingPipeline::Outcome::Simulated);
    ASSERT_TRUE(r.ecdChecks);
    ASSERT_EQ(r.ecdChecks->checks().size(), 7);
    for (const EcdChecks::Check& c : r.ecdChecks->checks()) {
      SCOPED_TRACE(c.name);
      const bool found = qstrcmp(c.name, planted.check) == 0;
      EXPECT_EQ(c.count, found ? 1 : 0);
      EXPECT_EQ(c.entries, found ? QList<qint64>{planted.entry} : QList<qint64>{});
    }
    // The generation wrote them: the checks read what the preview read, before the rollback.
    ASSERT_TRUE(r.preview);
    EXPECT_GT(r.preview->totals().lines, 0);
  }
  EXPECT_EQ(committedLines(), 0);
}

TEST_F(EcdChecksTest, ACleanSelectionHasEveryCheckAtZero) {
  const PostingPipeline::Result r = simulate(days(QDate(2025, 3, 13), QDate(2025, 3, 13)));
  ASSERT_TRUE(r.ecdChecks);
  ASSERT_TRUE(r.preview);
  EXPECT_EQ(r.preview->totals().lines, 2);
  for (const EcdChecks::Check& c : r.ecdChecks->checks()) {
    EXPECT_EQ(c.count, 0) << c.name;
    EXPECT_TRUE(c.entries.isEmpty()) << c.name;
  }
  EXPECT_EQ(r.ecdChecks->errors(), 0);
}

// Severities as the validator has them; the whole month counts every planted case once.
TEST_F(EcdChecksTest, TheMonthCountsEachCaseOnceWithItsSeverity) {
  const PostingPipeline::Result r = simulate(days(QDate(2025, 3, 1), QDate(2025, 3, 19)));
  ASSERT_TRUE(r.ecdChecks);
  QStringList seen;
  for (const EcdChecks::Check& c : r.ecdChecks->checks())
    seen << QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(c.name), QLatin1String(EcdChecks::severityName(c.severity)))
                .arg(c.count);
  EXPECT_EQ(seen.join(u';').toStdString(),
            "unbalanced error 1;multiple_debits_and_credits warning 1;synthetic_or_inactive_account error 2;"
            "no_referential_mapping error 1;duplicate_entry_number error 1;empty_description error 1;"
            "outside_period error 0");
  EXPECT_EQ(r.ecdChecks->errors(), 6);
}

// The preview's table of unbalanced entries comes from the same grouping: by date, then
// number, with each entry's figures, and as many rows as the check counts.
TEST_F(EcdChecksTest, ThePreviewListsTheUnbalancedEntriesTheCheckCountsByDate) {
  UnbalancedEntry latest("teste_ecd_desbalanceia_13", kCompany, 948109);
  UnbalancedEntry earliest("teste_ecd_desbalanceia_01", kCompany, 948110);
  const PostingPipeline::Result r = simulate(days(QDate(2025, 3, 1), QDate(2025, 3, 13)));
  ASSERT_TRUE(r.ecdChecks);
  ASSERT_TRUE(r.preview);
  const EcdChecks::Check& unbalanced = r.ecdChecks->checks().at(0);
  ASSERT_STREQ(unbalanced.name, "unbalanced");
  EXPECT_EQ(unbalanced.entries, (QList<qint64>{948108, 948109, 948110}));
  Query& q = r.preview->unbalanced();
  ASSERT_EQ(q.recordCount(), 3);
  EXPECT_EQ(r.preview->totals().unbalanced, 3);
  QStringList rows;
  for (q.first(); !q.eof(); q.next())
    rows << QStringLiteral("%1 %2 %3 %4/%5 %6")
                .arg(q.field("NUMERO_LANCAMENTO").asInteger())
                .arg(q.field("CHAVE").asInteger())
                .arg(q.field("DATA").asDateTime().date().toString(Qt::ISODate))
                .arg(q.field("DEBITO").asFloat(), 0, 'f', 2)
                .arg(q.field("CREDITO").asFloat(), 0, 'f', 2)
                .arg(q.field("DIFERENCA").asFloat(), 0, 'f', 2);
  EXPECT_EQ(rows.join(u';').toStdString(),
            "948110 948110 2025-03-01 15.00/14.00 1.00;948108 948108 2025-03-12 80.00/79.00 1.00;"
            "948109 948109 2025-03-13 90.00/89.00 1.00");
}

TEST_F(EcdChecksTest, TheEntriesListedAreCappedWhileTheCountStaysExact) {
  const PostingPipeline::Result r = simulate(days(QDate(2025, 3, 20), QDate(2025, 3, 20)));
  ASSERT_TRUE(r.ecdChecks);
  const EcdChecks::Check& empty = r.ecdChecks->checks().at(5);
  ASSERT_STREQ(empty.name, "empty_description");
  EXPECT_EQ(empty.count, 101);
  ASSERT_EQ(empty.entries.size(), EcdChecks::kListedEntries);
  EXPECT_EQ(empty.entries.first(), 948120);
  EXPECT_EQ(empty.entries.last(), 948219);
}

// The demo data's planted cases (db/README.md): company 3 through its associated-company
// entry, February 2026 one case per check, May 2024 the closed fiscal year.
TEST_F(EcdChecksTest, TheDemoDataPlantsOneEntryPerCheck) {
  const auto found = [&](const QDate& from, const QDate& to) {
    PostingSelection s = days(from, to);
    s.companyCode = 3;
    s.companyText = QStringLiteral("03-Indústria Coligada Norte S.A.");
    s.branchKey = 4;
    const PostingPipeline::Result r = simulate(s);
    QStringList seen;
    if (!r.ecdChecks) return std::string("no checks");
    for (const EcdChecks::Check& c : r.ecdChecks->checks()) {
      QStringList entries;
      for (qint64 e : c.entries) entries << QString::number(e);
      if (c.count > 0) seen << QStringLiteral("%1 %2").arg(QLatin1String(c.name), entries.join(u','));
    }
    return seen.join(u';').toStdString();
  };
  EXPECT_EQ(found(QDate(2026, 2, 1), QDate(2026, 2, 28)),
            "multiple_debits_and_credits 4104;synthetic_or_inactive_account 4101;no_referential_mapping 4102;"
            "duplicate_entry_number 4105;empty_description 4103");
  EXPECT_EQ(found(QDate(2024, 5, 1), QDate(2024, 5, 31)), "outside_period 4106");
  // The rest of the demo data's company 3 is clean.
  EXPECT_EQ(found(QDate(2025, 3, 1), QDate(2025, 3, 31)), "");
}

// Read inside the posting's transaction before its commit: an error refuses the posting and
// nothing stays; a warning alone, or nothing, lets it post.
TEST_F(EcdChecksTest, TheGuardRefusesAPostingWithAnErrorAndPostsOtherwise) {
  const PostingPipeline::Result refused = postGuarded(days(QDate(2025, 3, 3), QDate(2025, 3, 5)));
  EXPECT_EQ(refused.outcome, PostingPipeline::Outcome::RefusedEcdErrors);
  EXPECT_EQ(committedLines(), 0);
  EXPECT_FALSE(db.inTransaction());
  ASSERT_TRUE(refused.ecdChecks);
  EXPECT_EQ(refused.ecdChecks->errors(), 3);
  EXPECT_EQ(recorded(refused.runId, "outcome"), "refused");
  EXPECT_EQ(recorded(refused.runId, "message"),
            "não processado: erros na pré-validação ECD (synthetic_or_inactive_account 1, "
            "no_referential_mapping 1, empty_description 1)");

  const PostingPipeline::Result warned = postGuarded(days(QDate(2025, 3, 6), QDate(2025, 3, 6)));
  EXPECT_EQ(warned.outcome, PostingPipeline::Outcome::Posted);
  EXPECT_EQ(committedLines(), 4);

  const PostingPipeline::Result clean = postGuarded(days(QDate(2025, 3, 13), QDate(2025, 3, 13)));
  EXPECT_EQ(clean.outcome, PostingPipeline::Outcome::Posted);
  EXPECT_EQ(committedLines(), 6);
  EXPECT_EQ(recorded(clean.runId, "outcome"), "posted");
}

}  // namespace
