// Each statement of the posting run and of the simulation made to fail in turn, and a
// backend killed in the middle of the generation: the right message, nothing
// half-committed, the window still usable.
#include "PostingPipeline.h"
#include "PostingRunFixture.h"
#include "WindowChildren.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include "StatementFaults.h"
#include "StatementLog.h"

#include <QApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Fails the first statement whose Oracle text contains `piece` (case as given).
void failFirst(const QString& piece) {
  auto fired = std::make_shared<bool>(false);
  StatementFaults::arm([piece, fired](const QString& text) {
    if (*fired || !text.contains(piece)) return false;
    *fired = true;
    return true;
  });
}

enum class After { ErrorDialog, ErrorDialogAfterConfirm, CarriesOn };

struct RunFault {
  const char* step;
  const char* piece;  // the failing statement, told by a piece of its text
  double company;
  const char* start;
  const char* end;
  After after;
  int entriesCommitted;  // journal entries of the company afterwards
  QStringList findings;  // the session's findings afterwards
};

class PostingRunFaults : public PostingRunFixture {
protected:
  // A whole successful run of kGera over March: the window still works.
  void postMarchSuccessfully() {
    openWindowFor(kGera);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    ViewerSeen seen;
    user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
    user.answer(MessageKind::Information, kViewQuestion, ModalResult::Yes);
    expectViewer(seen);
    user.answer(MessageKind::Information, kDone);
    clickProcessar();
    user.verify();
    EXPECT_EQ(seen.rows, 2);
    EXPECT_EQ(committedEntries(kGera), 2);
  }
  void resetData() {
    host_->exec("delete from tarvo_fis.inconsistencia_contabilizacao");
    host_->exec(
            "delete from tarvo_fis.lancamento_contabil where codigo_empresa between 9600 and 9699");
  }
};

TEST_F(PostingRunFaults, EachStatementOfTheRunFailingInTurn) {
  const QStringList march = {QStringLiteral("T960002"), QStringLiteral("T960003")};
  const std::vector<RunFault> faults = {
      {"invalid-structure check",
       "count(t.estrutura_valida)qtde",
       kGera,
       "01/03/2025",
       "31/03/2025",
       After::ErrorDialog,
       0,
       {QStringLiteral("ANTERIOR")}},
      {"closing check's emptying (ignored)", "Delete From tarvo_fis.inconsistencia_contabilizacao", kGera, "01/03/2025",
       "31/03/2025", After::CarriesOn, 2, march},
      {"closing query", "select distinct", kGera, "01/03/2025", "31/03/2025", After::ErrorDialog, 0, {}},
      {"count of the closing's findings",
       "count(i.codigo_empresa)qtde",
       kEncerrada,
       "01/06/2023",
       "30/06/2023",
       After::ErrorDialog,
       0,
       {QStringLiteral("EX2023")}},
      {"emptying",
       " DELETE FROM tarvo_fis.inconsistencia_contabilizacao; ",
       kGera,
       "01/03/2025",
       "31/03/2025",
       After::ErrorDialogAfterConfirm,
       0,
       {}},
      {"generation", "gera_contabilizacao", kGera, "01/03/2025", "31/03/2025", After::ErrorDialogAfterConfirm, 0, {}},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.step);
    resetData();
    insertFinding(QStringLiteral("ANTERIOR"));
    openWindowFor(f.company);
    selectPeriod(QString::fromUtf8(f.start), QString::fromUtf8(f.end));
    ErrorSeen error;
    ViewerSeen seen;
    switch (f.after) {
      case After::ErrorDialog: expectErrorDialog(error); break;
      case After::ErrorDialogAfterConfirm:
        user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
        expectErrorDialog(error);
        break;
      case After::CarriesOn:
        user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
        user.answer(MessageKind::Information, kViewQuestion, ModalResult::Yes);
        expectViewer(seen);
        user.answer(MessageKind::Information, kDone);
        break;
    }
    const QStringList messagesBefore = user.messages();
    const QStringList windowsBefore = user.windows();
    failFirst(QString::fromUtf8(f.piece));
    clickProcessar();
    StatementFaults::disarm();
    user.verify();

    if (f.after != After::CarriesOn) {
      EXPECT_TRUE(error.technical.contains(QStringLiteral("falha injetada")));
      EXPECT_EQ(error.memo, databaseMessageFor(error.technical));
      EXPECT_EQ(user.messages().count(kDone), messagesBefore.count(kDone));
      EXPECT_EQ(user.windows().count(QStringLiteral("F_ProcessarContabilizacaoInconsistencia")),
                windowsBefore.count(QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
    }
    EXPECT_EQ(committedEntries(f.company), f.entriesCommitted);
    EXPECT_EQ(findingDocuments(), f.findings);
    EXPECT_FALSE(module_->Database1.inTransaction());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the wait cursor is gone
  }
  resetData();
  postMarchSuccessfully();
}

TEST_F(PostingRunFaults, EachStatementOfTheSimulationFailingInTurn) {
  struct SimulationFault {
    const char* step;
    const char* piece;
  };
  const std::vector<SimulationFault> faults = {
      {"emptying", " DELETE FROM tarvo_fis.inconsistencia_contabilizacao; "},
      {"generation", "gera_contabilizacao"},
  };
  for (bool hostTransaction : {false, true}) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(f.step) + (hostTransaction ? ", host transaction open" : ""));
      resetData();
      insertFinding(QStringLiteral("ANTERIOR"));
      openWindowFor(kGera);
      selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
      if (hostTransaction) host_->exec("begin");
      const auto before = checksums(*host_);
      ErrorSeen error;
      expectErrorDialog(error);
      failFirst(QString::fromUtf8(f.piece));
      clickInconsistencias();
      StatementFaults::disarm();
      user.verify();

      EXPECT_EQ(error.memo, databaseMessageFor(error.technical));
      EXPECT_FALSE(user.windows().contains(QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
      EXPECT_EQ(checksums(*host_), before);
      EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("ANTERIOR")});
      EXPECT_EQ(committedEntries(kGera), 0);
      EXPECT_EQ(host_->inTransaction(), hostTransaction);
      if (hostTransaction) host_->exec("rollback");
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
  }
  resetData();
  postMarchSuccessfully();
}

// Kills the library's backend once it waits for a lock inside the generation. The lock is
// taken before the run starts and released after the kill, so the generation cannot finish
// first. Bounded in time: if the backend never waits, the lock goes and the run completes.
class BackendKiller {
public:
  explicit BackendKiller(int pid) : pid_(pid), lock_(connectRaw()) {
    execRaw(lock_.get(), "begin");
    execRaw(lock_.get(), "lock table tarvo_fis.lancamento_contabil in share mode");
    thread_ = std::thread([this] { run(); });
  }
  ~BackendKiller() {
    if (thread_.joinable()) thread_.join();
  }
  bool killed() const { return killed_; }

private:
  void run() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto watch = connectRaw();
    const std::string waiting = "select count(*) from pg_stat_activity where pid = " + std::to_string(pid_) +
                                " and wait_event_type = 'Lock' and query like '%gera_contabilizacao%'";
    while (std::chrono::steady_clock::now() < deadline) {
      if (scalarRaw(watch.get(), waiting) == "1") {
        execRaw(watch.get(), "select pg_terminate_backend(" + std::to_string(pid_) + ")");
        killed_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    execRaw(lock_.get(), "rollback");
  }

  int pid_;
  PgConnPtr lock_;
  std::thread thread_;
  std::atomic<bool> killed_{false};
};

TEST_F(PostingRunFaults, ABackendKilledDuringTheGenerationCommitsNothingAndANewHandOverWorks) {
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  ErrorSeen error;
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  expectErrorDialog(error);
  {
    BackendKiller killer(host_->backendPid());
    clickProcessar();
    // joined here
    EXPECT_TRUE(killer.killed());
  }
  user.verify();
  ASSERT_TRUE(error.shown);
  EXPECT_FALSE(error.memo.trimmed().isEmpty());
  EXPECT_FALSE(user.messages().contains(kDone));
  EXPECT_FALSE(user.windows().contains(QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
  EXPECT_EQ(committedEntries(kGera), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The host connects again and hands the new connection over; the run then works.
  form.reset();
  handOver();
  postMarchSuccessfully();
}

// The connection lost before the click: the error dialog, and nothing after it (no message
// about the branch that the failed run could no longer read). Whatever control had the focus.
TEST_F(PostingRunFaults, AfterALostConnectionOneClickShowsOnlyTheErrorDialog) {
  for (const char* focused : {"AdrockDateTimeEdit2", "DBLookupComboBox1"}) {
    SCOPED_TRACE(focused);
    handOver();
    openWindowFor(kGera);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    test::child<QWidget>(form, focused)->setFocus(Qt::OtherFocusReason);
    const int pid = host_->backendPid();
    auto killer = connectRaw();
    execRaw(killer.get(), "select pg_terminate_backend(" + std::to_string(pid) + ")");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return scalarRaw(killer.get(), "select count(*) from pg_stat_activity where pid = " + std::to_string(pid)) ==
                 "0";
        },
        10000));
    ErrorSeen error;
    expectErrorDialog(error);
    clickProcessar();
    user.verify();  // a message the script did not expect fails here
    EXPECT_TRUE(error.shown);
    EXPECT_FALSE(user.messages().contains(QStringLiteral("É necessário informar a Filial!")))
        << user.messages().join(u'\n').toStdString();
    form.reset();
  }
  handOver();
  postMarchSuccessfully();
}

}  // namespace
