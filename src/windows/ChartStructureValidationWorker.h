#pragma once
#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>

namespace tarvo {

// The structure validation window's worker: moved to a thread of its own, it re-validates
// one company's chart root by root (the ChartStructureRevalidation the batch command uses)
// and reports through its signals, which reach the window queued. It touches nothing of the
// window. It waits only for the user's OK of a root's error message (acknowledge()) and in
// its starting pause; a stop request ends either wait, and the run after the root in
// progress (never inside a routine call).
class ChartStructureValidationWorker : public QObject {
  Q_OBJECT
public:
  ChartStructureValidationWorker(double companyCode, int startPauseMs);
  // Once its thread has ended.
  ~ChartStructureValidationWorker() override;

  // From any thread.
  void requestStop();
  bool stopRequested() const;
  // The message of the root that failed was dismissed: the next root may follow.
  void acknowledge();

public slots:
  // On the worker's thread, once.
  void run();

signals:
  // The starting caption may show; the pause before the root query begins.
  void starting();
  // The roots were read: the bar goes from 0 to total accounts.
  void rootsFound(int total);
  // After each root, failed or not: the running sum of accounts, their total and the root's
  // classification.
  void progress(int done, int total, const QString& root);
  // A root's call failed; the worker waits for acknowledge() (or a stop request).
  void rootFailed(const QString& message);
  // The last signal of a run that ended normally: every root was processed (completed), or
  // a stop request ended it between two roots.
  void finished(bool completed);
  // The last signal of a run that could not go on: the root query could not be opened or
  // read, or the connection was lost.
  void failed(const QString& reason);

private:
  bool pauseUnlessStopped(int milliseconds);
  bool validateStructures();
  void waitForAcknowledgement();

  const double companyCode_;
  const int startPauseMs_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool acknowledged_ = false;
};

}  // namespace tarvo
