// Work handed from a worker thread to the GUI thread: order, waiting, and shutting down.
#include "GuiThreadHandOff.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using tarvo::GuiThreadHandOff;

namespace {

// Runs f on a thread of its own, which frees itself, and tells when it has ended.
std::shared_ptr<std::atomic<bool>> onWorker(std::function<void()> f) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  QThread* thread = QThread::create([f = std::move(f), ended] {
    f();
    *ended = true;
  });
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
  return ended;
}

TEST(GuiThreadHandOffTest, TasksRunOnTheGuiThreadInTheOrderHandedEvenAcrossANestedLoop) {
  GuiThreadHandOff handOff;
  const GuiThreadHandOff::Sender gui = handOff.sender();
  QStringList done;
  bool allOnGuiThread = true;
  auto note = [&](const QString& what) {
    allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
    done << what;
  };
  auto ended = onWorker([&] {
    gui.call([&] { note(QStringLiteral("first, waited for")); });
    // The second task spins a nested loop (a message box would); the third is handed while
    // it runs and must still come after it.
    gui.post([&] {
      note(QStringLiteral("nested loop opens"));
      QEventLoop loop;
      QTimer::singleShot(200, &loop, &QEventLoop::quit);
      loop.exec();
      note(QStringLiteral("nested loop closes"));
    });
    gui.post([&] { note(QStringLiteral("last")); });
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return *ended && done.size() == 4; }, 10000));
  EXPECT_EQ(done, (QStringList{"first, waited for", "nested loop opens", "nested loop closes", "last"}));
  EXPECT_TRUE(allOnGuiThread);
}

TEST(GuiThreadHandOffTest, ShuttingDownReleasesAWaitingWorkerAndRefusesWhatFollows) {
  auto handOff = std::make_unique<GuiThreadHandOff>();
  const GuiThreadHandOff::Sender gui = handOff->sender();
  std::atomic<int> waitedResult{-1}, postedAfter{-1};
  std::atomic<bool> ran{false};
  auto ended = onWorker([&] {
    waitedResult = gui.call([&] { ran = true; }) ? 1 : 0;
    postedAfter = gui.post([&] { ran = true; }) ? 1 : 0;
  });
  // The GUI thread does not run its loop, so the worker waits until the hand-off goes away.
  QThread::msleep(100);
  EXPECT_FALSE(*ended);
  handOff.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(*ended); }, 10000));
  EXPECT_EQ(waitedResult, 0);
  EXPECT_EQ(postedAfter, 0);
  EXPECT_FALSE(ran);
}

}  // namespace

namespace {

TEST(GuiThreadHandOffTest, ACallFromTheGuiThreadItselfRunsInPlaceInsteadOfWaitingForever) {
  GuiThreadHandOff handOff;
  bool ran = false;
  EXPECT_TRUE(handOff.sender().call([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

}  // namespace
