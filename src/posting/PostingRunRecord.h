#pragma once
#include "PostingSelection.h"

#include <QElapsedTimer>
#include <QString>

namespace tarvo {

class Database;

// The record of one posting run or simulation in TARVO_CTB.POSTING_RUN: who (database user,
// workstation), when (server time), the selection, the outcome, the journal entries generated,
// the findings and the duration. start() and finish() run as statements of their own outside
// the run's transaction, so a failing run and a simulation (always undone) are recorded too.
class PostingRunRecord {
public:
  enum class Kind { Posting, Simulation };
  // Outcome codes as the table keeps them.
  static constexpr const char* kPosted = "posted";
  static constexpr const char* kSimulated = "simulated";
  static constexpr const char* kStopped = "stopped";
  static constexpr const char* kCancelled = "cancelled";
  static constexpr const char* kRefused = "refused";
  static constexpr const char* kFailed = "failed";

  PostingRunRecord(Database& db, Kind kind, const QString& program, const QString& workstation);

  void start(const PostingSelection& selection);
  // entries < 0: unknown (left null). Measures the duration since start().
  void finish(const char* outcome, double entries, double findings, const QString& message = QString());
  // As finish(), but never throws: for the paths where the run's own error matters more.
  void finishQuietly(const char* outcome, const QString& message) noexcept;

  bool started() const { return id_ > 0; }
  double id() const { return id_; }
  qint64 elapsedMs() const { return timer_.isValid() ? timer_.elapsed() : 0; }

  // The journal entries of a selection as they stand now (same rules as the generation).
  static double countEntries(Database& db, const PostingSelection& selection);

private:
  void bindSelection(class Query& q) const;

  Database& db_;
  Kind kind_;
  QString program_, workstation_;
  PostingSelection selection_;
  double id_ = 0;
  QElapsedTimer timer_;
};

}
