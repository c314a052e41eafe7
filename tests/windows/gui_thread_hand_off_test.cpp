// Work handed from a worker thread to the GUI thread: order, waiting, and shutting down.
#include "GuiThreadHandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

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

// With a pace the queue runs at most once per pace, whatever the rate of the tasks, each run
// taking all that was handed since the last one, in order.
TEST(GuiThreadHandOffTest, WithAPaceTheQueueRunsAtMostOncePerPaceInTheOrderHanded) {
  constexpr int kPaceMs = 16;
  constexpr int kTasks = 100;
  GuiThreadHandOff handOff;
  handOff.setPace(std::chrono::milliseconds(kPaceMs));
  const GuiThreadHandOff::Sender gui = handOff.sender();
  // A zero timer fires on every pass of the event loop, so between two runs of the queue
  // but never inside one.
  bool loopPassed = true;
  QTimer pass;
  pass.setInterval(0);
  QObject::connect(&pass, &QTimer::timeout, [&] { loopPassed = true; });
  pass.start();
  QElapsedTimer clock;
  clock.start();
  std::vector<qint64> runStarts;
  std::vector<int> order;
  auto ended = onWorker([&] {
    for (int i = 0; i < kTasks; ++i) {
      gui.post([&, i] {
        if (loopPassed) runStarts.push_back(clock.elapsed());
        loopPassed = false;
        order.push_back(i);
      });
      QThread::msleep(2);
    }
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return *ended && int(order.size()) == kTasks; }, 20000));
  std::vector<int> handed(kTasks);
  std::iota(handed.begin(), handed.end(), 0);
  EXPECT_EQ(order, handed);
  EXPECT_GT(runStarts.size(), 1u);
  EXPECT_LT(runStarts.size(), size_t(kTasks) / 4);  // at 2 ms a task, several per run
  for (size_t k = 1; k < runStarts.size(); ++k)
    EXPECT_GE(runStarts[k] - runStarts[k - 1], kPaceMs - 1) << "run " << k;  // whole ms
}

TEST(GuiThreadHandOffTest, ACallFromTheGuiThreadItselfRunsInPlaceInsteadOfWaitingForever) {
  GuiThreadHandOff handOff;
  bool ran = false;
  EXPECT_TRUE(handOff.sender().call([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

}  // namespace
