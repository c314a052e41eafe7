// Long statements of the posting window: the generation runs while the window keeps
// painting, its progress window cancels it, and the database afterwards holds what the
// window said: nothing posted after a cancel, everything posted when the commit came first.
#include "PostingRunFixture.h"
#include "ConnectionBusy.h"
#include "Query.h"
#include "StatementProgressDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace tarvo;
using namespace tarvo::test;

namespace {

const QString kCancelled = QStringLiteral("Processamento cancelado pelo usuário. Nada foi contabilizado.");
const QString kGenerating = QStringLiteral("Gerando o movimento contábil...");

class PostingRunCancel : public PostingRunFixture {
protected:
  void SetUp() override {
    PostingRunFixture::SetUp();
    observer_ = connectRaw();
  }

  // Seconds each of kLenta's two entries takes to write, on the library's session.
  void slowEntries(const char* seconds) {
    host_->exec(std::string("set tarvo_teste.atraso = '") + seconds + "'");
  }

  std::string libraryBackend(const char* column) {
    return scalarRaw(observer_.get(), std::string("select ") + column + " from pg_stat_activity where pid = " +
                                          std::to_string(host_->backendPid()));
  }
  // Blocks (the window's loop does not turn meanwhile) until the library's session is there.
  void waitForLibrary(const char* column, const char* value) {
    for (int i = 0; i < 1500 && libraryBackend(column) != value; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(libraryBackend(column), value);
  }

  // outcome/kind of kLenta's newest run record, as a session sees it (another one by default).
  std::string lastRecord(TestSession* session = nullptr) {
    TestSession observer(observer_.get());
    return (session ? *session : observer)
        .scalar("select outcome || '/' || kind from tarvo_ctb.posting_run_history "
                "where codigo_empresa = 9606 order by id_run desc limit 1");
  }
  std::string scopesHeld(TestSession* session = nullptr) {
    TestSession observer(observer_.get());
    return (session ? *session : observer)
        .scalar("select count(*) from tarvo_ctb.posting_scope where codigo_empresa = 9606");
  }

  // The user waits in the progress window until the server is writing an entry (`when`), then
  // presses "&Cancelar"; the window closes once the server has answered.
  void cancelInProgressWindow(QString& activity, const std::function<void()>& when) {
    user.actIn(QStringLiteral("StatementProgressDialog"), [&activity, when](QDialog* w) {
      auto* progress = qobject_cast<StatementProgressDialog*>(w);
      ASSERT_NE(progress, nullptr);
      activity = progress->L_Atividade->text();
      when();
      QTest::mouseClick(progress->B_Cancelar, Qt::LeftButton);
      EXPECT_FALSE(progress->B_Cancelar->isEnabled());
      EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 30000));
    });
  }

  PgConnPtr observer_;
};

TEST_F(PostingRunCancel, CancellingTheGenerationPostsNothingAndFreesEverything) {
  // Entries posted earlier for the selection: a generation replaces them, a cancelled one must
  // leave them as they are.
  execRaw(observer_.get(),
          "call tarvo_fis.pkg_contabilizacao$gera_contabilizacao(9606, 0, date '2025-03-01', "
          "timestamp '2025-03-31', 0)");
  ASSERT_EQ(committedEntries(kLenta), 2);
  const auto before = checksums(observer_.get());
  slowEntries("30");
  openWindowFor(kLenta);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  QString activity;
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  cancelInProgressWindow(activity, [this] { waitForLibrary("wait_event", "PgSleep"); });
  user.answer(MessageKind::Information, kCancelled);
  clickProcessar();

  EXPECT_EQ(activity.toStdString(), kGenerating.toStdString());
  EXPECT_EQ(checksums(observer_.get()), before);
  EXPECT_EQ(lastRecord(), "cancelled/posting");
  EXPECT_EQ(scopesHeld(), "0");
  EXPECT_EQ(form->estruturaPlanoContaValida(), 0);
  EXPECT_FALSE(host_->inTransaction());

  // The connection is fit for the next run, which posts.
  slowEntries("0");
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kDone);
  clickProcessar();
  EXPECT_EQ(committedEntries(kLenta), 2);
  EXPECT_EQ(lastRecord(), "posted/posting");
}

TEST_F(PostingRunCancel, CancellingTheSimulationUndoesItAndShowsNoViewer) {
  struct Case {
    const char* name;
    bool hostTransaction;
  };
  for (const Case c : {Case{"no transaction open", false}, Case{"inside the host's transaction", true}}) {
    SCOPED_TRACE(c.name);
    host_->exec("delete from tarvo_fis.inconsistencia_contabilizacao");
    if (c.hostTransaction) host_->exec("begin");
    insertFinding(QStringLiteral("ANTERIOR"));  // what the simulation's emptying must give back
    const auto before = checksums(observer_.get());
    slowEntries("30");
    openWindowFor(kLenta);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    QString activity;
    cancelInProgressWindow(activity, [this] { waitForLibrary("wait_event", "PgSleep"); });
    user.answer(MessageKind::Information, kCancelled);
    clickInconsistencias();

    EXPECT_EQ(activity.toStdString(), kGenerating.toStdString());
    EXPECT_FALSE(user.windows().contains(QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
    EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("ANTERIOR")});
    EXPECT_EQ(checksums(observer_.get()), before);
    // Inside the host's transaction the record is part of it, seen by its session only.
    TestSession* session = c.hostTransaction ? host_.get() : nullptr;
    EXPECT_EQ(lastRecord(session), "cancelled/simulation");
    EXPECT_EQ(scopesHeld(session), "0");
    EXPECT_EQ(host_->inTransaction(), c.hostTransaction);
    if (c.hostTransaction) host_->exec("rollback");
    user.verify();
  }
}

TEST_F(PostingRunCancel, ACancelThatComesAfterTheCommitIsAPosting) {
  slowEntries("1");
  openWindowFor(kLenta);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  QString activity;
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  // The generation has committed, its answer not read yet, when the user presses Cancelar.
  cancelInProgressWindow(activity, [this] { waitForLibrary("state", "idle"); });
  user.answer(MessageKind::Information, kDone);
  clickProcessar();

  EXPECT_EQ(activity.toStdString(), kGenerating.toStdString());
  EXPECT_EQ(committedEntries(kLenta), 2);
  EXPECT_EQ(lastRecord(), "posted/posting");
  EXPECT_EQ(scopesHeld(), "0");
}

// Counts the paints that happen while a statement is in flight on the connection.
class PaintProbe : public QWidget {
public:
  PaintProbe(QWidget* parent, const Database& db) : QWidget(parent), db_(db) { setGeometry(0, 0, 20, 20); }
  int paintsInFlight = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (db_.statementInFlight()) ++paintsInFlight;
  }

private:
  const Database& db_;
};

TEST_F(PostingRunCancel, TheWindowKeepsPaintingWhileTheGenerationRunsAndRefusesASecondStatement) {
  slowEntries("1");
  openWindowFor(kLenta);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  Database& db = module_->Database1;
  auto* probe = new PaintProbe(form.get(), db);
  probe->show();
  int ticksInFlight = 0;
  QStringList refusals;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (!db.statementInFlight()) return;
    ++ticksInFlight;
    probe->update();
    if (!refusals.isEmpty()) return;
    // A timer of the window that reaches for the database meanwhile.
    try {
      Query q(db);
      q.setSql({QStringLiteral("select 1 um from dual")});
      q.open();
      refusals << QStringLiteral("(sent)");
    } catch (const ConnectionBusy& e) {
      refusals << QString::fromUtf8(e.what());
    }
  });
  tick.start(20);
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kDone);
  clickProcessar();
  tick.stop();

  EXPECT_GE(ticksInFlight, 20);  // two seconds of generation, a tick every 20 ms
  EXPECT_GE(probe->paintsInFlight, 10);
  ASSERT_EQ(refusals.size(), 1);
  EXPECT_TRUE(refusals.front().contains(QStringLiteral("está ocupada com outra instrução em andamento")))
      << refusals.front().toStdString();
  EXPECT_GE(user.progressWindows(), 1);  // the generation outlasted the delay: its window came and went
  EXPECT_EQ(committedEntries(kLenta), 2);
  EXPECT_EQ(lastRecord(), "posted/posting");
}

}  // namespace
