// The exports as a hostile host calls them: from other threads, with a display that does
// not answer, with a clock query that fails.
#include "LibraryHostFixture.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace tarvo::test {
namespace {

const std::string kWrongThread = "A biblioteca só pode ser chamada pela thread da interface gráfica do programa.";

// Every posting window alive, shown or hidden.
int postingWindows() {
  if (!QApplication::instance()) return 0;
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (QLatin1String(w->metaObject()->className()) == QLatin1String("tarvo::TF_ProcessarContabilizacao")) ++n;
  return n;
}

using LibraryBoundary = LibraryHostFixture;

TEST_F(LibraryBoundary, AnotherThreadIsRefusedWhileTheGuiThreadWorksAndReadsItsOwnText) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  std::atomic<bool> done{false};
  int refused = 0, other = 0;
  bool textsRight = true;
  std::thread intruder([&] {
    while (!done.load()) {
      for (int rc : {openWindow(false), dbSync(), libExit()}) {
        (rc == TARVO_REFUSED ? refused : other)++;
        textsRight = textsRight && lastError() == kWrongThread;
      }
    }
  });
  for (int round = 0; round < 30; ++round) {
    ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
    EXPECT_EQ(lastError(), "") << "the GUI thread reads its own call's text, not the intruder's";
    ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  }
  done = true;
  intruder.join();
  EXPECT_GT(refused, 0);
  EXPECT_EQ(other, 0) << "every call from the other thread is refused";
  EXPECT_TRUE(textsRight) << "the other thread reads its own refusal";
  EXPECT_EQ(postingWindows(), 30);
  EXPECT_EQ(libExit(), TARVO_OK) << lastError();
}

TEST_F(LibraryBoundary, AFirstCallFromAWorkerThreadIsRefusedAndLeavesNothingBehind) {
  int rc = -1;
  std::string text;
  std::thread worker([&] {
    rc = dbSync();
    text = lastError();
  });
  worker.join();
  EXPECT_EQ(rc, TARVO_REFUSED);
  EXPECT_EQ(text, kWrongThread);
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "no application object made on the worker";
  // The real GUI thread then uses the library as usual, and it unloads cleanly.
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  unload();
  EXPECT_FALSE(libraryStillMapped());
  load();
}

// Sets environment variables for one scope.
class ScopedEnvironment {
public:
  ~ScopedEnvironment() {
    for (auto& [name, value] : saved_) value.isNull() ? qunsetenv(name) : qputenv(name, value);
  }
  void set(const char* name, const char* value) {
    saved_.emplace_back(name, qgetenv(name));
    value ? qputenv(name, value) : qunsetenv(name);
  }

private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(LibraryBoundary, AnUnreachableDisplayIsRefusedInsteadOfAbortingTheHost) {
  {
    ScopedEnvironment env;
    env.set("QT_QPA_PLATFORM", nullptr);
    env.set("XDG_SESSION_TYPE", nullptr);
    env.set("DISPLAY", ":97");  // no X server has this number here
    ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X97")));
    EXPECT_EQ(openWindow(false), TARVO_REFUSED);
    EXPECT_NE(lastError().find("Nenhuma tela disponível"), std::string::npos) << lastError();
    EXPECT_NE(lastError().find(":97"), std::string::npos) << lastError();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
  }
  // Once a display is there, the library starts as usual.
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_EQ(openWindow(false), TARVO_OK) << lastError();
}

// An X server resets when its last client leaves. The library's own application object is
// that last client when LibExit destroys it, and the display probe of the next DBSync is the
// only one until Qt connects: a reset in between used to make Qt abort the host, after the
// probe had said yes.
TEST_F(LibraryBoundary, AnXServerThatResetsBetweenReleaseAndTheNextStartNeverAbortsTheHost) {
  XvfbServer server;
  ASSERT_TRUE(server.running()) << server.error();
  ScopedEnvironment env;
  env.set("QT_QPA_PLATFORM", nullptr);
  env.set("XDG_SESSION_TYPE", nullptr);
  env.set("WAYLAND_DISPLAY", nullptr);
  env.set("DISPLAY", server.display().c_str());
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
    EXPECT_EQ(postingWindows(), 1);
    ASSERT_EQ(libExit(), TARVO_OK) << lastError();
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
  }
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
}

TEST_F(LibraryBoundary, AFailingClockQueryLeavesNoWindowBehind) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  execRaw(host_.get(),
          "create schema if not exists clock_fault;"
          "create or replace function clock_fault.sysdate() returns timestamp language plpgsql "
          "as $$ begin raise exception 'relógio indisponível'; end $$;"
          "select set_config('search_path', 'clock_fault, ' || current_setting('search_path'), false)");
  for (bool modal : {false, true}) {
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(openWindow(modal), TARVO_FAILED);
      EXPECT_NE(lastError().find("relógio indisponível"), std::string::npos) << lastError();
    }
    EXPECT_EQ(postingWindows(), 0) << "a failed call leaves no window alive";
  }
  execRaw(host_.get(), "reset search_path; drop schema clock_fault cascade");
}

}
}
