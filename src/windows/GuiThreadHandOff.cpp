#include "GuiThreadHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace tarvo {

namespace {

// The wake-up reaches the GUI thread through Qt's event queue. Qt is not built with
// ThreadSanitizer, so the queue's locking is invisible to it and the event's allocation on
// the worker would read as racing with the GUI thread's first look at it.
QEvent* newWakeUpEvent(QEvent::Type type) {
#if defined(__SANITIZE_THREAD__)
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  QEvent* event = new QEvent(type);
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
  return event;
#else
  return new QEvent(type);
#endif
}

}  // namespace

struct GuiThreadHandOff::Sender::State {
  std::mutex mutex;
  std::condition_variable done;
  struct Queued {
    Task task;
    std::uint64_t number;
  };
  std::deque<Queued> queue;
  std::uint64_t handed = 0;    // tasks queued so far
  std::uint64_t finished = 0;  // tasks run (or dropped) so far, in order
  bool shutDown = false;
  bool wakeUpPending = false;
  QObject* receiver = nullptr;
  QThread* guiThread = nullptr;
  static const QEvent::Type kWakeUp;

  // Under the mutex. The wake-up is posted while the mutex is held, and shutting down
  // takes the mutex, so no event is ever posted to a receiver that is being destroyed.
  std::uint64_t enqueue(Task task) {
    const std::uint64_t number = ++handed;
    queue.push_back({std::move(task), number});
    if (!wakeUpPending) {
      wakeUpPending = true;
      QCoreApplication::postEvent(receiver, newWakeUpEvent(kWakeUp));
    }
    return number;
  }
};

const QEvent::Type GuiThreadHandOff::Sender::State::kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

GuiThreadHandOff::GuiThreadHandOff(QObject* parent) : QObject(parent), state_(std::make_shared<Sender::State>()) {
  state_->receiver = this;
  state_->guiThread = thread();
  paceTimer_.setSingleShot(true);
  paceTimer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
  connect(&paceTimer_, &QTimer::timeout, this, [this] { wakeUp(); });
}

GuiThreadHandOff::~GuiThreadHandOff() { shutDown(); }

bool GuiThreadHandOff::Sender::post(Task task) const {
  std::lock_guard lock(state_->mutex);
  if (state_->shutDown) return false;
  state_->enqueue(std::move(task));
  return true;
}

bool GuiThreadHandOff::Sender::call(Task task) const {
  if (QThread::currentThread() == state_->guiThread) {
    // Waiting for our own thread would never end: run it in place, as it would run there.
    task();
    return true;
  }
  std::unique_lock lock(state_->mutex);
  if (state_->shutDown) return false;
  const std::uint64_t number = state_->enqueue(std::move(task));
  state_->done.wait(lock, [&] { return state_->shutDown || state_->finished >= number; });
  return state_->finished >= number;
}

void GuiThreadHandOff::shutDown() {
  std::deque<Sender::State::Queued> dropped;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->shutDown) return;
    state_->shutDown = true;
    dropped.swap(state_->queue);
  }
  state_->done.notify_all();
  // Dropped tasks die here, on the GUI thread, outside the lock.
}

// Only wake-ups are sent here. The event itself is not read: all that the worker hands
// over travels under the state's mutex, the one synchronisation both sides see.
void GuiThreadHandOff::customEvent(QEvent* /*event*/) { wakeUp(); }

void GuiThreadHandOff::wakeUp() {
  try {
    if (running_) return;  // an earlier task is still running in a nested event loop: it goes on after it
    if (pace_.count() > 0 && lastRun_.isValid()) {
      const qint64 early = pace_.count() - lastRun_.elapsed();
      if (early > 0) {
        // The wake-up stays pending, so what is handed meanwhile waits for the same run.
        paceTimer_.start(int(early));
        return;
      }
    }
    runQueued();
  } catch (...) {
    // Nothing may cross the event loop. Tasks catch their own failures; only the queue's
    // locking could fail here, and no handler could do better than to drop it.
    running_ = false;
  }
}

void GuiThreadHandOff::runQueued() {
  running_ = true;
  lastRun_.start();
  const std::shared_ptr<Sender::State> state = state_;
  const QPointer<GuiThreadHandOff> alive(this);
  for (;;) {
    Sender::State::Queued next;
    {
      std::lock_guard lock(state->mutex);
      if (state->shutDown || state->queue.empty()) {
        state->wakeUpPending = false;
        break;
      }
      next = std::move(state->queue.front());
      state->queue.pop_front();
    }
    // A task must not throw (no exception crosses the event loop); the caller wraps it.
    next.task();
    {
      std::lock_guard lock(state->mutex);
      state->finished = next.number;
    }
    state->done.notify_all();
    if (!alive) return;  // a task ended our owner's life; its destructor shut the queue down
  }
  running_ = false;
}

}  // namespace tarvo
