// A host that calls the library from its own timer while one of the library's loops is on
// the stack (a modal window, a message box, TarvoRunEventLoop): every call that would release
// or replace what that loop still uses is refused with a text, the host lives on, and a later
// LibExit releases everything.
#include "LibraryHostFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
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

struct CallSeen {
  int code;
  std::string text;
};

enum class Loop { ModalWindow, MessageBox, RunEventLoop };

struct ReentryCase {
  const char* name;
  Loop loop;
  const char* said;  // what the refusal says the library is doing
};

void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class LibraryReentry : public LibraryHostFixture, public ::testing::WithParamInterface<ReentryCase> {
protected:
  // The host's timer: once the loop is up, makes the three calls, then lets the loop end.
  void callFromTimerWhile(const std::function<QWidget*()>& loopIsUp, const std::function<void(QWidget*)>& end) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, loopIsUp, end] {
      QWidget* up = loopIsUp();
      if (!up) return;
      timer_.stop();
      calls_.push_back({libExit(), lastError()});
      calls_.push_back({dbSync(), lastError()});
      calls_.push_back({openWindow(false), lastError()});
      end(up);
    });
    timer_.start();
  }

  QTimer timer_;
  std::vector<CallSeen> calls_;
};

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
  ASSERT_EQ(calls_.size(), 3u) << "the host's timer never ran inside the loop";
  const char* names[] = {"LibExit", "DBSync", "Ex_F_ProcessarContabilizacao"};
  for (size_t i = 0; i < calls_.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(calls_[i].code, TARVO_REFUSED) << calls_[i].text;
    EXPECT_EQ(calls_[i].text, std::string(names[i]) + " recusada: a biblioteca está " + c.said +
                                  "; chame de novo depois que ela voltar ao programa.");
  }
  // Refused means untouched: the window the host asked for during the loop never came.
  EXPECT_EQ(visiblePostingWindow(), nullptr);
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), nullptr) << "the release freed everything";
  // And the library starts afresh afterwards.
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
}

INSTANTIATE_TEST_SUITE_P(Loops, LibraryReentry,
                         ::testing::Values(ReentryCase{"ModalWindow", Loop::ModalWindow, "mostrando uma janela modal"},
                                           ReentryCase{"MessageBox", Loop::MessageBox, "mostrando uma mensagem"},
                                           ReentryCase{"RunEventLoop", Loop::RunEventLoop, "processando eventos"}),
                         [](const auto& info) { return std::string(info.param.name); });

}
}
