#pragma once
#include "PostingRun.h"

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>

namespace tarvo {

class Database;
class PostingPreview;
class PostingRunHost;

// A posting run or simulation as the window and the batch command start it: first the scope
// lock (nothing runs while another session holds an overlapping scope; the host is told who
// holds it), then the run record, then PostingRun itself; the record is finished and the
// scope given back on every path, also when the run fails.
class RecordedPostingRun {
  Q_DECLARE_TR_FUNCTIONS(RecordedPostingRun)

public:
  struct Result {
    std::optional<PostingRun::Result> run;  // none when the scope was held
    QString refusal;                        // who holds the scope, when refused
    std::optional<qint64> entries;          // journal entries generated; none when unknown
    qint64 durationMs = 0;                  // start to finish
    qint64 workMs = 0;                      // the database work, without the waits for the user
    qint64 runId = 0;                       // the record's id (0 when none was written)
    QString message;                        // what the record says of the outcome (a stop's cause)
    // The entries as the record keeps them: a simulation's preview (every detail), or the
    // grand totals a posting committed (no per-account rows); none when unknown.
    std::shared_ptr<const PostingPreview> preview;
  };

  RecordedPostingRun(Database& db, PostingRunHost& host, double& pendingFindings, QString program,
                     QString workstation);

  Result post();
  Result simulate();

  // The id of the record the last post() or simulate() wrote, also when it then threw; 0 when
  // none was written.
  qint64 runId() const { return runId_; }

  // This machine's name, as the record and the scope show it.
  static QString localWorkstation();
  // The record's outcome code for a run's outcome.
  static const char* outcomeCode(PostingRun::Outcome outcome);
  // What the record says of an outcome besides its code: why a stop stopped (the fiscal year
  // of the closing); empty for the others.
  static QString outcomeMessage(const PostingRun::Result& run);

private:
  Result recorded(bool simulation);
  void readCommitted(const PostingSelection& selection, Result& result);
  Result unrecorded(PostingRun::Result run);

  Database& db_;
  PostingRunHost& host_;
  double& pendingFindings_;
  QString program_, workstation_;
  qint64 runId_ = 0;
};

}
