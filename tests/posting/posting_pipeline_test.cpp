// The posting pipeline driven by a host without widgets, as the batch command and the
// benchmarks drive it: what each outcome leaves committed in the database and in the run
// record, with no widget library in the process.
#include "ChartStructureRevalidation.h"
#include "Database.h"
#include "FakePostingHost.h"
#include "PostingPipeline.h"
#include "PostingPreview.h"
#include "PostingRunRecord.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <link.h>

#include <optional>

#include <memory>

#include <string>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// 9471 posts 947001 and 947002 (four entry lines in all). 9472's cash account is marked
// invalid, its structure being sound: the posting's re-validation makes it valid first, so
// that 947201 is posted only after it.
constexpr double kCompany = 9471;
constexpr double kRevalidated = 9472;

const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values (9471, 'TESTE PIPELINE'),
  (9472, 'TESTE PIPELINE REVALIDA');
insert into tarvo.empresas_permitidas (codigo_empresa) values (9471), (9472);
insert into tarvo_fis.origem (id_origem, descricao) values (1, 'Vendas') on conflict (id_origem) do nothing;
insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1, 'Venda - total do documento'), (2, 'Venda - receita') on conflict (id_operacao) do nothing;
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa) values
  (947101, 9471, '1', 'ATIVO', 1, 1, 1), (947102, 9471, '1.1', 'CAIXA', 2, 1, 1),
  (947103, 9471, '3', 'RECEITA', 1, 1, 1), (947104, 9471, '3.1', 'VENDAS', 2, 1, 1),
  (947201, 9472, '1', 'ATIVO', 1, 1, 1), (947202, 9472, '1.1', 'CAIXA', 2, 0, 1),
  (947203, 9472, '3', 'RECEITA', 1, 1, 1), (947204, 9472, '3.1', 'VENDAS', 2, 1, 1);
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito) values
  (9471, 1, 1, 947102, null), (9471, 1, 2, null, 947104),
  (9472, 1, 1, 947202, null), (9472, 1, 2, null, 947204);
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa) values
  (94715, '2025', '2025-01-01', '2025-12-31', 'A', 9471),
  (94725, '2025', '2025-01-01', '2025-12-31', 'A', 9472);
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor) values
  (947001, 9471, null, 1, 'NF-e', 'T947001', '2025-03-10', 1, 100.00),
  (947001, 9471, null, 1, 'NF-e', 'T947001', '2025-03-10', 2, 100.00),
  (947002, 9471, null, 1, 'NF-e', 'T947002', '2025-03-12', 1, 40.00),
  (947002, 9471, null, 1, 'NF-e', 'T947002', '2025-03-12', 2, 40.00),
  (947201, 9472, null, 1, 'NF-e', 'T947201', '2025-03-10', 1, 70.00),
  (947201, 9472, null, 1, 'NF-e', 'T947201', '2025-03-10', 2, 70.00);
)SQL";

const char* const kFixtureRemoval = R"SQL(
drop trigger if exists teste_pipeline on tarvo_fis.lancamento_contabil;
drop function if exists public.teste_pipeline();
delete from tarvo_fis.lancamento_contabil where codigo_empresa in (9471, 9472);
delete from tarvo_fis.movimento where codigo_empresa in (9471, 9472);
delete from tarvo_fis.configuracao_exercicio where codigo_empresa in (9471, 9472);
delete from tarvo_fis.regra_contabil where codigo_empresa in (9471, 9472);
delete from tarvo_fis.conta_contabil where codigo_empresa in (9471, 9472);
delete from tarvo.empresas_permitidas where codigo_empresa in (9471, 9472);
delete from tarvo_fis.empresa where codigo_empresa in (9471, 9472);
)SQL";

int loadedObjectsNamed(const char* part) {
  struct Search {
    const char* part;
    int found;
  } search{part, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::string(info->dlpi_name).find(s->part) != std::string::npos) ++s->found;
        return 0;
      },
      &search);
  return search.found;
}

class PostingPipelineTest : public testing::Test {
protected:
  static void SetUpTestSuite() { fixture_ = std::make_unique<DemoFixture>(kFixture, kFixtureRemoval); }
  static void TearDownTestSuite() { fixture_.reset(); }

  void SetUp() override {
    auto c = connectRaw();
    execRaw(c.get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa in (9471, 9472)");
    execRaw(c.get(), "update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil = 947202");
    execRaw(c.get(), "drop trigger if exists teste_pipeline on tarvo_fis.lancamento_contabil");
    execRaw(conn_.get(), "SET ROLE TARVO_USER");
    execRaw(conn_.get(), "delete from tarvo_fis.inconsistencia_contabilizacao");
    db.adopt(conn_.get());
  }

  static PostingSelection march() {
    PostingSelection s;
    s.companyCode = kCompany;
    s.companyText = QStringLiteral("9471-TESTE PIPELINE");
    s.startDate = QDate(2025, 3, 1);
    s.endDate = QDate(2025, 3, 31);
    return s;
  }

  PostingPipeline pipeline() {
    return {db, host, pendingFindings,
            PostingPipeline::Recording{QStringLiteral("teste-pipeline"), QStringLiteral("estacao-pipeline")}};
  }

  // Entry lines committed for the company, read on a connection of its own.
  static int committedLines() {
    auto c = connectRaw();
    return std::stoi(
        scalarRaw(c.get(), "select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 9471"));
  }

  // Every entry line of a company, on a session's own view of it.
  static std::string entriesChecksum(PGconn* conn, double company) {
    return scalarRaw(conn,
                     "select coalesce(md5(string_agg(concat_ws('|', chave, codigo_conta_contabil, natureza, valor, "
                     "data), ',' order by chave, codigo_conta_contabil, natureza)), 'none') "
                     "from tarvo_fis.lancamento_contabil where codigo_empresa = " +
                         std::to_string(int(company)));
  }

  static std::string recordedOutcome(qint64 runId) {
    auto c = connectRaw();
    return scalarRaw(c.get(), "select outcome from tarvo_ctb.posting_run where id_run = " + std::to_string(runId));
  }

  static inline std::unique_ptr<DemoFixture> fixture_;
  PgConnPtr conn_ = connectRaw("tarvo_demo");
  Database db{QStringLiteral("Data_Base")};
  FakePostingHost host{db};
  double pendingFindings = 0;
};

TEST_F(PostingPipelineTest, RunsWithoutAnyWidgetLibraryInTheProcess) {
  PostingPipeline p = pipeline();
  EXPECT_EQ(p.simulate(march()).outcome, PostingPipeline::Outcome::Simulated);
  EXPECT_EQ(loadedObjectsNamed("libQt6Widgets"), 0);
  EXPECT_EQ(loadedObjectsNamed("libQt6Gui"), 0);
}

TEST_F(PostingPipelineTest, NothingSelectedRunsNothingAndRecordsNothing) {
  for (const PostingPipeline::Flags& flags : {PostingPipeline::posting(), PostingPipeline::simulation()}) {
    PostingPipeline p = pipeline();
    const PostingPipeline::Result r = p.run(std::nullopt, flags);
    EXPECT_EQ(r.outcome, PostingPipeline::Outcome::BranchNotLoaded);
    EXPECT_EQ(r.runId, 0);
    EXPECT_EQ(p.runId(), 0);
  }
  EXPECT_EQ(host.notices, QStringList(2, QStringLiteral("É necessário informar a Filial!")));
  EXPECT_TRUE(host.questions.isEmpty());
  EXPECT_EQ(committedLines(), 0);
}

// The simulation asks for the dates as the posting does, instead of showing an empty viewer
// as if nothing were wrong.
TEST_F(PostingPipelineTest, AnIncompletePeriodIsRefusedByBothBeforeAnythingRuns) {
  PostingSelection noStart = march();
  noStart.startDate.reset();
  PostingSelection reversed = march();
  reversed.startDate = QDate(2025, 4, 1);
  for (const PostingSelection& s : {noStart, reversed}) {
    for (const PostingPipeline::Flags& flags : {PostingPipeline::posting(), PostingPipeline::simulation()}) {
      PostingPipeline p = pipeline();
      const PostingPipeline::Result r = p.run(s, flags);
      EXPECT_EQ(r.outcome, PostingPipeline::Outcome::InvalidPeriod);
      EXPECT_EQ(r.runId, 0);
    }
  }
  EXPECT_EQ(host.notices.size(), 4);
  EXPECT_EQ(host.viewersShown, 0);
  EXPECT_TRUE(host.questions.isEmpty());
}

TEST_F(PostingPipelineTest, TheSimulationPredictsWhatThePostingThenCommits) {
  PostingPipeline p = pipeline();
  const PostingPipeline::Result simulated = p.simulate(march());
  ASSERT_EQ(simulated.outcome, PostingPipeline::Outcome::Simulated);
  ASSERT_TRUE(simulated.preview);
  EXPECT_EQ(host.viewersShown, 1);
  EXPECT_EQ(host.previewShown, simulated.preview);
  EXPECT_EQ(committedLines(), 0);
  EXPECT_EQ(recordedOutcome(simulated.runId), "simulated");

  const PostingPipeline::Result posted = p.post(march());
  ASSERT_EQ(posted.outcome, PostingPipeline::Outcome::Posted);
  ASSERT_TRUE(posted.preview);
  EXPECT_EQ(committedLines(), 4);
  EXPECT_EQ(simulated.preview->totals().lines, 4);
  EXPECT_EQ(posted.entries, std::optional<qint64>(4));
  EXPECT_EQ(posted.preview->totals().debitCents, simulated.preview->totals().debitCents);
  EXPECT_EQ(posted.preview->totals().creditCents, simulated.preview->totals().creditCents);
  EXPECT_EQ(recordedOutcome(posted.runId), "posted");
}

TEST_F(PostingPipelineTest, ADeclinedPostingCommitsNothing) {
  host.confirmPosting = false;
  PostingPipeline p = pipeline();
  const PostingPipeline::Result r = p.post(march());
  EXPECT_EQ(r.outcome, PostingPipeline::Outcome::Declined);
  EXPECT_EQ(committedLines(), 0);
  EXPECT_EQ(recordedOutcome(r.runId), "cancelled");
}

// The guard reads the entries inside the posting's own transaction: an entry the routine
// wrote unbalanced is never committed.
TEST_F(PostingPipelineTest, TheGuardedPostingRefusesAnUnbalancedEntryAndCommitsNothing) {
  PostingPipeline p = pipeline();
  PostingPipeline::Flags guarded = PostingPipeline::posting();
  guarded.refuseUnbalanced = true;
  std::optional<UnbalancedEntry> unbalanced{std::in_place, "teste_pipeline", 9471, 947002};
  const PostingPipeline::Result r = p.run(march(), guarded);
  unbalanced.reset();

  EXPECT_EQ(r.outcome, PostingPipeline::Outcome::RefusedUnbalanced);
  ASSERT_TRUE(r.preview);
  EXPECT_EQ(r.preview->totals().unbalanced, 1);
  EXPECT_EQ(committedLines(), 0);
  EXPECT_EQ(recordedOutcome(r.runId), "refused");
  EXPECT_FALSE(db.inTransaction());

  // Balanced again, the same guarded posting commits.
  const PostingPipeline::Result again = p.run(march(), guarded);
  EXPECT_EQ(again.outcome, PostingPipeline::Outcome::Posted);
  EXPECT_EQ(committedLines(), 4);
}

// The posting re-validates the chart before it generates; the simulation does the same
// inside its transaction, so that what it shows is what the posting then commits, and
// leaves the chart as it found it.
TEST_F(PostingPipelineTest, ASimulationPredictsAPostingWhoseReValidationChangesTheChart) {
  PostingSelection s = march();
  s.companyCode = kRevalidated;
  s.companyText = QStringLiteral("9472-TESTE PIPELINE REVALIDA");
  std::string simulated;
  host.whileViewerShown = [&] { simulated = entriesChecksum(conn_.get(), kRevalidated); };
  host.revalidate = [&](double company) { ChartStructureRevalidation(db).run(company); };
  PostingPipeline p = pipeline();
  const PostingPipeline::Result r = p.simulate(s);
  ASSERT_EQ(r.outcome, PostingPipeline::Outcome::Simulated);
  ASSERT_TRUE(r.preview);
  EXPECT_EQ(r.preview->totals().lines, 2);
  EXPECT_TRUE(r.preview->caveat().isEmpty()) << r.preview->caveat().toStdString();
  EXPECT_EQ(host.validations, 0);  // the simulation asks the host for nothing more
  auto c = connectRaw();
  EXPECT_EQ(
      scalarRaw(c.get(), "select estrutura_valida from tarvo_fis.conta_contabil where codigo_conta_contabil = 947202"),
      "0");

  const PostingPipeline::Result posted = p.post(s);
  ASSERT_EQ(posted.outcome, PostingPipeline::Outcome::Posted);
  EXPECT_EQ(host.validations, 1);
  EXPECT_EQ(posted.entries, std::optional<qint64>(r.preview->totals().lines));
  EXPECT_NE(simulated, "none");
  EXPECT_EQ(entriesChecksum(c.get(), kRevalidated), simulated);
}

// When a posting would stop first, the simulation still shows what it generated, and says
// that a posting would not commit it.
TEST_F(PostingPipelineTest, ASimulationSaysWhenAPostingWouldStopFirst) {
  auto c = connectRaw();
  execRaw(c.get(),
          "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, classificacao, "
          "descricao, nivel, estrutura_valida, ativa) values (947299, 9472, '9.9.9', 'ORFA', 3, 0, 1)");
  PostingSelection s = march();
  s.companyCode = kRevalidated;
  PostingPipeline p = pipeline();
  const PostingPipeline::Result r = p.simulate(s);
  execRaw(c.get(), "delete from tarvo_fis.conta_contabil where codigo_conta_contabil = 947299");
  ASSERT_EQ(r.outcome, PostingPipeline::Outcome::Simulated);
  ASSERT_TRUE(r.preview);
  EXPECT_TRUE(r.preview->caveat().contains(QStringLiteral("continua inválida"))) << r.preview->caveat().toStdString();
  EXPECT_EQ(
      scalarRaw(c.get(), "select estrutura_valida from tarvo_fis.conta_contabil where codigo_conta_contabil = 947202"),
      "0");
  EXPECT_EQ(entriesChecksum(c.get(), kRevalidated), "none");
}

}  // namespace
