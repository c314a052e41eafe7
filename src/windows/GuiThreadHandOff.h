#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvo {

// Carries work from a worker thread to the GUI thread, which runs it in the order it was
// handed. The worker either hands a task over and goes on (post) or waits until the GUI
// thread has run it (call). The GUI thread never waits for the worker.
//
// The queue lives in a state that the worker keeps a reference to, so the worker's last
// post may be followed at once by the destruction of this object (and of the window that
// owns it) on the GUI thread: after post returns, the worker touches nothing of ours.
// A task that a nested event loop would reach while an earlier task is still running (a
// message box) waits for that one to end, so the order holds.
//
// With a pace, the GUI thread runs what was handed at most once per pace (a frame): a
// worker may hand over a change per step, the widgets then take all the steps of a frame in
// order and repaint once. A waiting worker waits up to one pace longer.
class GuiThreadHandOff : public QObject {
public:
  using Task = std::function<void()>;

  explicit GuiThreadHandOff(QObject* parent = nullptr);
  ~GuiThreadHandOff() override;  // shuts down first

  // The worker's side: a handle that stays valid after this object is gone.
  class Sender {
  public:
    // Queues the task; false when the GUI side has shut down (the task is dropped).
    bool post(Task task) const;
    // Queues the task and waits until the GUI thread has run it; false when the GUI side
    // shut down before running it.
    bool call(Task task) const;

  private:
    friend class GuiThreadHandOff;
    struct State;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };
  Sender sender() const { return Sender(state_); }

  // The GUI side: runs nothing more, drops what is queued and releases a waiting worker.
  void shutDown();

  // The least time between two runs of the queue; zero (the default) runs it at once.
  void setPace(std::chrono::milliseconds pace) { pace_ = pace; }

protected:
  void customEvent(QEvent* event) override;

private:
  void wakeUp();
  void runQueued();

  std::shared_ptr<Sender::State> state_;
  bool running_ = false;
  std::chrono::milliseconds pace_{0};
  QElapsedTimer lastRun_;  // since the last run of the queue began
  QTimer paceTimer_;       // the next run, when a wake-up came too early
};

}  // namespace tarvo
