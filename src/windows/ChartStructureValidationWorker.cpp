#include "ChartStructureValidationWorker.h"

#include "ChartStructureRevalidation.h"
#include "Database.h"

#include <chrono>
#include <exception>

namespace tarvo {

ChartStructureValidationWorker::ChartStructureValidationWorker(double companyCode, int startPauseMs)
    : companyCode_(companyCode), startPauseMs_(startPauseMs) {
  setObjectName(QStringLiteral("ValidacaoEstruturaPlanoContasWorker"));
}

void ChartStructureValidationWorker::requestStop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

bool ChartStructureValidationWorker::stopRequested() const {
  std::lock_guard lock(mutex_);
  return stopRequested_;
}

// The window waits for the thread before it deletes the worker, through QThread::wait, whose
// locking ThreadSanitizer cannot see into: the lock taken once more, after the thread's last
// use of it, makes that order visible, so the deletion is not judged as racing with the wait.
ChartStructureValidationWorker::~ChartStructureValidationWorker() { const std::lock_guard lock(mutex_); }

void ChartStructureValidationWorker::acknowledge() {
  {
    std::lock_guard lock(mutex_);
    acknowledged_ = true;
  }
  wake_.notify_all();
}

void ChartStructureValidationWorker::run() {
  // A slot of ours: nothing may escape into the thread's event loop.
  try {
    emit starting();
    const bool completed = pauseUnlessStopped(startPauseMs_) && validateStructures();
    emit finished(completed);
  } catch (const std::exception& e) {
    emit failed(QString::fromUtf8(e.what()));
  } catch (...) {
    emit failed(QString());
  }
}

bool ChartStructureValidationWorker::pauseUnlessStopped(int milliseconds) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopRequested_; });
}

void ChartStructureValidationWorker::waitForAcknowledgement() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return acknowledged_ || stopRequested_; });
  acknowledged_ = false;
}

bool ChartStructureValidationWorker::validateStructures() {
  Database* database = Database::byName(QStringLiteral("Data_Base"));
  if (!database) return false;
  using Root = ChartStructureRevalidation::Root;
  ChartStructureRevalidation::Observer observer;
  observer.rootsFound = [this](int total) { emit rootsFound(total); };
  observer.stopRequested = [this] { return stopRequested(); };
  observer.rootFailed = [this](const Root&, const QString& message) {
    // The user dismisses it before the next root.
    emit rootFailed(message);
    waitForAcknowledgement();
  };
  observer.rootDone = [this](int done, int total, const Root& root) {
    emit progress(done, total, root.classification);
  };
  return !ChartStructureRevalidation(*database).run(companyCode_, observer).stopped;
}

}  // namespace tarvo
