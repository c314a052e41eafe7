#include "PostUndo.h"

#include "PostingUndo.h"
#include "TDataModule_Library.h"
#include "TerminalPostingHost.h"
#include "TerminalProgress.h"
#include "TerminationSignals.h"

namespace tarvo {

PostUndo::PostUndo(const PostCommandOptions& options, TDataModule_Library& module, TerminalProgress& progress)
    : o_(options), module_(module), progress_(progress) {}

PostOutcome PostUndo::run() {
  TerminalPostingHost host(module_.Database1, progress_, {});
  host.tellSteps(true);
  TerminationSignals termination;  // from here on SIGINT/SIGTERM/SIGHUP cancel the undo
  host.watch(termination);
  PostingUndo undo(module_.Database1, host,
                   PostingPipeline::Recording{QStringLiteral("tarvo-post"), PostingPipeline::localWorkstation()});
  progress_.step(o_.simulate ? tr("Simulando o desfazimento do processamento %1...").arg(o_.undoRun)
                             : tr("Desfazendo o processamento %1...").arg(o_.undoRun));
  try {
    outcome_.undo = undo.run(o_.undoRun, o_.reason, o_.simulate);
  } catch (...) {
    outcome_.runId = undo.recordId();
    progress_.finish();
    throw;
  }
  progress_.finish();
  const PostingUndo::Result& r = *outcome_.undo;
  const int signal = termination.received();
  outcome_.runId = r.runId;
  outcome_.row = &PostingOutcomeTable::ofUndo(r.outcome, signal);
  outcome_.message = r.message;
  if (r.selection) outcome_.branchKey = r.selection->branchKey;
  if (r.outcome == PostingUndo::Outcome::Simulated) outcome_.preview = r.preview;
  if (signal && r.outcome != PostingUndo::Outcome::Cancelled) outcome_.lateSignal = signal;
  return outcome_;
}

}
