// A host that calls the library from its own timer while one of the library's loops is on
// the stack (a modal window, a message box, TarvoRunEventLoop, the progress window, the print
// and file dialogs): every call that would release or replace what that loop still uses is
// refused with a text, the host lives on, and a later LibExit releases everything.
#include "LibraryHostFixture.h"
#include "ModalWindowDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <dlfcn.h>

namespace tarvo::test {
namespace {

const QString kPostingWindow = QStringLiteral("tarvo::TF_ProcessarContabilizacao");

QWidget* visiblePostingWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kPostingWindow == QLatin1String(w->metaObject()->className())) return w;
  return nullptr;
}

int visiblePostingWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kPostingWindow == QLatin1String(w->metaObject()->className())) ++n;
  return n;
}

struct CallSeen {
  int code;
  std::string text;
};

// LibExit, DBSync and the window call, in that order, each refused with the text that names
// what the library is doing.
void expectRefused(const std::vector<CallSeen>& calls, const char* said) {
  ASSERT_EQ(calls.size(), 3u) << "the host's timer never ran inside the loop";
  const char* names[] = {"LibExit", "DBSync", "Ex_F_ProcessarContabilizacao"};
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(calls[i].code, TARVO_REFUSED) << calls[i].text;
    EXPECT_EQ(calls[i].text, std::string(names[i]) + " recusada: a biblioteca está " + said +
                                 "; chame de novo depois que ela voltar ao programa.");
  }
}

// The host's timer: once the loop is up, makes the three calls, then lets the loop end. A
// timer of its own: Qt does not fire a timer again while its slot runs, so the loops opened
// from inside a scripted action (ModalWindowDriver) are out of the driver's reach.
class HostTimerFixture : public LibraryHostFixture {
protected:
  void callFromTimerWhile(const std::function<QWidget*()>& loopIsUp, const std::function<void(QWidget*)>& end) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, loopIsUp, end] {
      QWidget* up = loopIsUp();
      if (!up) return;
      timer_.stop();
      calls_.push_back({libExit(), lastError()});
      calls_.push_back({dbSync(), lastError()});
      calls_.push_back({openWindow(false), lastError()});
      windowsDuringTheCalls_ = visiblePostingWindows();
      end(up);
    });
    timer_.start();
  }

  QTimer timer_;
  std::vector<CallSeen> calls_;
  int windowsDuringTheCalls_ = -1;
};

// The active modal window when it is of that class (the library's classes are not linked here).
std::function<QWidget*()> modalOfClass(const char* className) {
  return [className]() -> QWidget* {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() && qstrcmp(modal->metaObject()->className(), className) == 0 ? modal : nullptr;
  };
}

enum class Loop { ModalWindow, MessageBox, RunEventLoop };

struct ReentryCase {
  const char* name;
  Loop loop;
  const char* said;  // what the refusal says the library is doing
  int windowsUp;     // posting windows the loop shows: no more while the calls are made
};

void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class LibraryReentry : public HostTimerFixture, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(LibraryReentry, CallsFromTheHostsTimerAreRefusedUntilTheLoopReturns) {
  const ReentryCase c = GetParam();
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();  // the application the host's timer needs
  int code = -1;
  switch (c.loop) {
    case Loop::ModalWindow:
      callFromTimerWhile([] { return QApplication::activeModalWidget(); },
                         [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
      code = openWindow(true);
      break;
    case Loop::MessageBox:
      shiftServerClock(181);  // the modal opening warns and shows no window
      callFromTimerWhile([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                         [](QWidget* w) { static_cast<QMessageBox*>(w)->buttons().first()->click(); });
      code = openWindow(true);
      break;
    case Loop::RunEventLoop: {
      ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
      const auto run = reinterpret_cast<TarvoRunEventLoopFn>(dlsym(library_, "TarvoRunEventLoop"));
      ASSERT_NE(run, nullptr);
      callFromTimerWhile([] { return visiblePostingWindow(); }, [](QWidget* w) { w->close(); });
      code = run();
      break;
    }
  }
  EXPECT_EQ(code, TARVO_OK) << lastError();
  expectRefused(calls_, c.said);
  // Refused means untouched: the window the host asked for during the loop never came.
  EXPECT_EQ(windowsDuringTheCalls_, c.windowsUp);
  EXPECT_EQ(visiblePostingWindow(), nullptr);
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), nullptr) << "the release freed everything";
  // And the library starts afresh afterwards.
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
}

INSTANTIATE_TEST_SUITE_P(Loops, LibraryReentry,
                         ::testing::Values(ReentryCase{"ModalWindow", Loop::ModalWindow, "mostrando uma janela modal", 1},
                                           ReentryCase{"MessageBox", Loop::MessageBox, "mostrando uma mensagem", 0},
                                           ReentryCase{"RunEventLoop", Loop::RunEventLoop, "processando eventos", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The loops a simulation turns, started from the posting window the host left open: the
// progress window of the structure check (its first statement waits for a lock the test
// holds on the chart), and the findings viewer's print dialog and CSV save dialog. The driver
// plays the user in the viewer; the host's timer makes the calls inside the loop, then ends it.
enum class RunLoop { Progress, PrintDialog, FileDialog };

struct RunLoopCase {
  const char* name;
  RunLoop loop;
  const char* said;
};

void PrintTo(const RunLoopCase& c, std::ostream* os) { *os << c.name; }

class LibraryReentryInARun : public HostTimerFixture, public ::testing::WithParamInterface<RunLoopCase> {
protected:
  // The simulation empties and fills the findings table the posting tests count.
  void SetUp() override {
    demo_ = holdDemoDatabase();
    HostTimerFixture::SetUp();
  }
  void TearDown() override {
    HostTimerFixture::TearDown();
    demo_.reset();
  }

  PgConnPtr demo_;
};

TEST_P(LibraryReentryInARun, CallsFromTheHostsTimerAreRefusedUntilTheLoopReturns) {
  const RunLoopCase c = GetParam();
  execRaw(host_.get(), "call tarvo.pkg_tarvo$set_empresa(1)");  // the window's lists load
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = visiblePostingWindow();
  ASSERT_NE(window, nullptr);

  PgConnPtr chart;
  QString activity;
  switch (c.loop) {
    case RunLoop::Progress:
      chart = connectRaw();
      execRaw(chart.get(), "begin");
      execRaw(chart.get(), "lock table tarvo_fis.conta_contabil in access exclusive mode");
      callFromTimerWhile(modalOfClass("tarvo::StatementProgressDialog"), [&](QWidget* progress) {
        activity = progress->findChild<QLabel*>(QStringLiteral("L_Atividade"))->text();
        execRaw(chart.get(), "commit");  // the statement ends, and the window with it
      });
      break;
    case RunLoop::PrintDialog:
      callFromTimerWhile(modalOfClass("QPrintDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
      break;
    case RunLoop::FileDialog:
      callFromTimerWhile(modalOfClass("QFileDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
      break;
  }
  {
    ModalWindowDriver user;
    user.expectWindow(QStringLiteral("tarvo::TF_ProcessarContabilizacaoInconsistencia"), [&](QWidget* viewer) {
      if (c.loop == RunLoop::PrintDialog) viewer->findChild<QToolButton*>(QStringLiteral("B_Imprime"))->click();
      if (c.loop == RunLoop::FileDialog) viewer->findChild<QAction*>(QStringLiteral("ExportarCSV"))->trigger();
      viewer->findChild<QToolButton*>(QStringLiteral("B_Sair"))->click();
    });
    user.start();
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("b_inconsitencia")), Qt::LeftButton);
    user.stop();
  }
  timer_.stop();
  if (c.loop == RunLoop::Progress) {
    EXPECT_EQ(activity, QStringLiteral("Verificando a estrutura do plano de contas..."));
  }
  expectRefused(calls_, c.said);
  // Refused means untouched: the window the host asked for during the loop never came.
  EXPECT_EQ(windowsDuringTheCalls_, 1);
  EXPECT_EQ(visiblePostingWindows(), 1);
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), nullptr) << "the release freed everything";
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LibraryReentryInARun,
    ::testing::Values(
        RunLoopCase{"ProgressWindow", RunLoop::Progress, "esperando uma instrução (janela de progresso)"},
        RunLoopCase{"PrintDialog", RunLoop::PrintDialog, "mostrando o diálogo de impressão"},
        RunLoopCase{"FileDialog", RunLoop::FileDialog, "mostrando o diálogo de arquivo"}),
    [](const auto& info) { return std::string(info.param.name); });

}
}
