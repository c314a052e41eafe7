#pragma once
#include <QCoreApplication>
#include "PostCommandOptions.h"
#include "PostingOutcomeTable.h"
#include "PostingPipeline.h"
#include "PostingUndo.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace tarvo {

class PostingPreview;
struct PostingSelection;
class TDataModule_Library;
class TerminalPostingHost;
class TerminalProgress;
class TerminationSignals;

// What one run of tarvo-post came to: its row of the outcome table, what it says, and what the
// pipeline and the files left.
struct PostOutcome {
  const PostingOutcomeTable::Row* row = &PostingOutcomeTable::failed();
  QString message;
  std::optional<double> branchKey;                // the checked selection's branch
  qint64 runId = 0;                               // the record's id, also when the run then failed
  std::optional<PostingPipeline::Result> result;  // none: the selection was refused
  std::optional<PostingUndo::Result> undo;        // an undo's (--undo), instead of a run's
  std::shared_ptr<const PostingPreview> preview;  // a preview of every detail, when read
  QStringList fileErrors;                         // files asked for and not written
  int lateSignal = 0;                             // a signal that came when there was nothing left to cancel
  QStringList told;                               // the run's notices that stderr has shown already

  int exitCode() const { return fileErrors.isEmpty() ? row->exitCode : row->exitCodeWithFileErrors; }
};

// The run of tarvo-post: the selection checked against the lists the posting window offers,
// then the posting pipeline (a posting, a guarded posting or a simulation) with a terminal
// host and the termination signals watched, then the files asked for. Database errors are
// not caught; known() holds what was known when one came.
class PostRun {
  Q_DECLARE_TR_FUNCTIONS(PostRun)

public:
  PostRun(const PostCommandOptions& options, TDataModule_Library& module, TerminalProgress& progress);
  PostOutcome run();
  const PostOutcome& known() const { return outcome_; }

private:
  PostingPipeline::Flags flags() const;
  void drive(const PostingSelection& selection, TerminalPostingHost& host);
  QStringList writePreview(const PostingSelection& selection, TerminationSignals& termination);
  void conclude(const TerminalPostingHost& host, const QStringList& previewErrors, int signal);
  QString said(const TerminalPostingHost& host) const;

  const PostCommandOptions& o_;
  TDataModule_Library& module_;
  TerminalProgress& progress_;
  PostOutcome outcome_;
};

}
