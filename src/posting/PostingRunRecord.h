#pragma once
#include "EntryTotals.h"
#include "PostingSelection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace tarvo {

class Database;

// The record of one posting run or simulation in TARVO_CTB.POSTING_RUN: who (database user,
// workstation), when (server time), the selection, the outcome, the journal entries generated,
// the findings, the duration from start to finish and the time of the database work alone
// (the duration less the waits for the user that the caller reports with addWait). start() and finish() run as statements of their own outside
// the run's transaction, so a failing run and a simulation (always undone) are recorded too.
class PostingRunRecord {
public:
  enum class Kind { Posting, Simulation, Undo };
  // Outcome codes as the table keeps them.
  static constexpr const char* kPosted = "posted";
  static constexpr const char* kSimulated = "simulated";
  static constexpr const char* kStopped = "stopped";
  static constexpr const char* kCancelled = "cancelled";
  static constexpr const char* kRefused = "refused";
  static constexpr const char* kFailed = "failed";
  static constexpr const char* kUndone = "undone";  // an undo that removed its posting's entries

  // One run as the history shows it (TARVO_CTB.POSTING_RUN_HISTORY).
  struct HistoryEntry {
    qint64 runId = 0;
    QString kind;  // "posting", "simulation" or "undo"
    QString program, dbUser, workstation;
    QDateTime startedAt, finishedAt;  // finishedAt invalid while running
    double companyCode = 0, branchKey = 0, origin = 0;
    QDate startDate, endDate;
    QString outcome;  // one of the codes above, "running" or "interrupted"
    std::optional<qint64> entries, findings, durationMs;
    std::optional<qint64> workMs;  // none on runs recorded before it was kept
    QString message;               // what a user reads; empty when none
    QString technical;             // a failure's own text; empty when none
    // The entries' totals (setTotals); none when unknown or recorded before they were kept.
    std::optional<double> debit, credit;
    std::optional<qint64> unbalanced;
    // An undo: the posting it removes and why. A posting undone: the undo, when and by whom.
    qint64 undoesRun = 0;
    QString reason;
    qint64 undoneByRun = 0;
    QDateTime undoneAt;
    QString undoneBy;

    PostingSelection selection() const;
  };

  PostingRunRecord(Database& db, Kind kind, const QString& program, const QString& workstation);

  void start(const PostingSelection& selection);
  // An undo's start (Kind::Undo): the record takes the selection of the run it undoes.
  void startUndo(qint64 undoesRun, const QString& reason, const PostingSelection& selection);
  // An unknown count is left null. Measures the duration since start().
  void finish(const char* outcome, std::optional<qint64> entries, std::optional<qint64> findings,
              const QString& message = QString(), const QString& technical = QString());
  // The journal entries' totals finish() records (a posting's after its commit, a
  // simulation's before its rollback); unknown unless set.
  void setTotals(std::optional<EntryTotals> totals) { totals_ = totals; }
  // As finish(), but never throws: for the paths where the run's own error matters more.
  void finishQuietly(const char* outcome, const QString& message, const QString& technical = QString()) noexcept;

  bool started() const { return id_ > 0; }
  qint64 id() const { return id_; }
  qint64 elapsedMs() const { return timer_.isValid() ? timer_.elapsed() : 0; }
  // Time spent waiting for the user (a question, a notice, the viewer) since start().
  void addWait(qint64 ms) { waitedMs_ += ms; }
  // The duration less the waits: the time the database work took.
  qint64 workMs() const { return std::max<qint64>(0, elapsedMs() - waitedMs_); }

  // The journal entries of a selection as they stand now (same rules as the generation).
  static qint64 countEntries(Database& db, const PostingSelection& selection);

  // The last `count` runs and simulations of every session, newest first.
  static QList<HistoryEntry> history(Database& db, int count);
  static QStringList historyStatement();
  // Every run and simulation of one company, newest first (the window's history).
  static QList<HistoryEntry> companyHistory(Database& db, double companyCode);
  static QStringList companyHistoryStatement();
  // One run as the history shows it; none when there is no such run.
  static std::optional<HistoryEntry> find(Database& db, qint64 runId);
  static QStringList findStatement();

private:
  void bindSelection(class Query& q) const;

  Database& db_;
  Kind kind_;
  QString program_, workstation_;
  PostingSelection selection_;
  qint64 id_ = 0;
  QElapsedTimer timer_;
  qint64 waitedMs_ = 0;
  std::optional<EntryTotals> totals_;
};

}
