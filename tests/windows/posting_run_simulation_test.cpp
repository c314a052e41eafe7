// The inconsistency simulation ("&Inconsistências") driven like a user: it always shows the
// viewer and leaves the database as it found it, whatever happens in between.
#include "PostingPipeline.h"
#include "PostingRunFixture.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include "StatementLog.h"

#include <QApplication>

#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

struct SimulationCase {
  const char* name;
  double company;
  const char* start;
  const char* end;
  bool hostTransaction;    // the host has uncommitted work on the shared connection
  QStringList viewerRows;  // DOCUMENTO of the rows the viewer shows; empty: an empty viewer
  bool failsHalfWay;       // the server refuses the generation after it began writing
};

class PostingRunSimulation : public PostingRunFixture {
protected:
  // The host's own uncommitted work: a movement line of kGera without a rule.
  void beginHostWork() {
    host_->exec("begin");
    host_->exec(
            "insert into tarvo_fis.movimento (chave, codigo_empresa, id_filial, id_origem, especie, "
            "documento, data, id_operacao, valor) values (960009, 9601, null, 9, 'INT', 'T960009', "
            "'2025-03-21', 12, 10.00)");
  }
  int hostWorkRows() {
    return std::stoi(host_->scalar("select count(*) from tarvo_fis.movimento where chave = 960009"));
  }
};

TEST_F(PostingRunSimulation, ShowsTheViewerAlwaysAndLeavesTheDatabaseAsItWas) {
  const std::vector<SimulationCase> cases = {
      {"findings",
       kGera,
       "01/03/2025",
       "31/03/2025",
       false,
       {QStringLiteral("T960002"), QStringLiteral("T960003")},
       false},
      {"nothing found: the viewer is shown empty", kGera, "10/03/2025", "10/03/2025", false, {}, false},
      {"inside the host's open transaction",
       kGera,
       "01/03/2025",
       "31/03/2025",
       true,
       {QStringLiteral("T960002"), QStringLiteral("T960003"), QStringLiteral("T960009")},
       false},
      {"generation failing half-way", kRecusa, "01/03/2025", "31/03/2025", false, {}, true},
      {"generation failing half-way inside the host's transaction",
       kRecusa,
       "01/03/2025",
       "31/03/2025",
       true,
       {},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openWindowFor(c.company);
    selectPeriod(QString::fromUtf8(c.start), QString::fromUtf8(c.end));
    insertFinding(QStringLiteral("ANTERIOR"));
    if (c.hostTransaction) beginHostWork();
    const auto before = checksums(*host_);

    ViewerSeen seen;
    ErrorSeen error;
    if (c.failsHalfWay)
      expectErrorDialog(error);
    else
      expectViewer(seen);
    StatementLog::instance().startCapture();
    clickInconsistencias();
    const auto sent = StatementLog::instance().takeCaptured();
    user.verify();

    if (c.failsHalfWay) {
      EXPECT_TRUE(error.shown);
      EXPECT_EQ(error.memo, QStringLiteral("Lançamento contábil recusado pelo servidor de teste."));
      EXPECT_FALSE(seen.shown);
    } else {
      EXPECT_TRUE(seen.shown);
      EXPECT_EQ(seen.documentos, c.viewerRows);
      EXPECT_EQ(seen.periodo, QString::fromUtf8(c.start) + QStringLiteral(" a ") + QString::fromUtf8(c.end));
    }
    // The generation without its commit, after the emptying.
    bool generated = false;
    for (const auto& e : sent)
      if (e.oracleText.contains(QStringLiteral("gera_contabilizacao"))) {
        generated = true;
        EXPECT_EQ(e.oracleText.split(QLatin1Char('\n')), PostingPipeline::generationBlock(false));
        EXPECT_FALSE(e.oracleText.contains(QStringLiteral("commit"), Qt::CaseInsensitive));
      }
    EXPECT_TRUE(generated);

    EXPECT_EQ(checksums(*host_), before);
    EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("ANTERIOR")});
    EXPECT_EQ(committedEntries(c.company), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    if (c.hostTransaction) {
      // The host's transaction is still its own: open, usable, with its work in it.
      EXPECT_TRUE(host_->inTransaction());
      EXPECT_EQ(hostWorkRows(), 1);
      host_->exec("rollback");
    } else {
      EXPECT_FALSE(module_->Database1.inTransaction());
    }
    host_->exec("delete from tarvo_fis.inconsistencia_contabilizacao");
  }
}

TEST_F(PostingRunSimulation, PendingFindingsOfAStoppedRunAreShownWithoutGenerating) {
  openWindowFor(kEncerrada);
  selectPeriod(QStringLiteral("01/06/2023"), QStringLiteral("30/06/2023"));
  user.answer(MessageKind::Information,
              QStringLiteral("Algumas informações não foram geradas devido a existência de "
                             "inconsitências, deseja visualizá-las ?"),
              ModalResult::No);
  clickProcessar();
  user.verify();
  ASSERT_EQ(form->estruturaPlanoContaValida(), 1);

  // Whatever the user changes meanwhile, the pending finding is what the simulation shows.
  chooseCompany(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  const auto before = checksums(*host_);
  ViewerSeen seen;
  expectViewer(seen);
  StatementLog::instance().startCapture();
  clickInconsistencias();
  const auto sent = StatementLog::instance().takeCaptured();
  EXPECT_EQ(seen.documentos, QStringList{QStringLiteral("EX2023")});
  EXPECT_EQ(seen.empresa, form->companyText());  // the headings follow the current selection
  EXPECT_EQ(seen.periodo, QStringLiteral("01/03/2025 a 31/03/2025"));
  for (const auto& e : sent) {
    EXPECT_FALSE(e.oracleText.contains(QStringLiteral("gera_contabilizacao")));
    EXPECT_FALSE(e.oracleText.contains(QStringLiteral("DELETE"), Qt::CaseInsensitive));
  }
  EXPECT_EQ(checksums(*host_), before);
  EXPECT_EQ(form->estruturaPlanoContaValida(), 1);
}

}  // namespace
