#pragma once
#include "PostingRun.h"

#include <QString>
#include <optional>

namespace tarvo {

class Database;
class PostingRunHost;

// A posting run or simulation as the window and the batch command start it: first the scope
// lock (nothing runs while another session holds an overlapping scope; the host is told who
// holds it), then the run record, then PostingRun itself; the record is finished and the
// scope given back on every path, also when the run fails.
class RecordedPostingRun {
public:
  struct Result {
    std::optional<PostingRun::Result> run;  // none when the scope was held
    QString refusal;                        // who holds the scope, when refused
    std::optional<qint64> entries;          // journal entries generated; none when unknown
    qint64 durationMs = 0;
    qint64 runId = 0;                       // the record's id (0 when none was written)
  };

  RecordedPostingRun(Database& db, PostingRunHost& host, double& pendingFindings, QString program,
                     QString workstation);

  Result post();
  Result simulate();

  // This machine's name, as the record and the scope show it.
  static QString localWorkstation();
  // The record's outcome code for a run's outcome.
  static const char* outcomeCode(PostingRun::Outcome outcome);

private:
  Result recorded(bool simulation);

  Database& db_;
  PostingRunHost& host_;
  double& pendingFindings_;
  QString program_, workstation_;
};

}
