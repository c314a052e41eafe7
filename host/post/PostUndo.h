#pragma once
#include <QCoreApplication>
#include "PostCommandOptions.h"
#include "PostRun.h"

namespace tarvo {

class TDataModule_Library;
class TerminalProgress;

// tarvo-post --undo: the undo (or its simulation) of one recorded posting through PostingUndo,
// with a terminal host and the termination signals watched, to an outcome of the outcome
// table. Database errors are not caught; known() holds what was known when one came.
class PostUndo {
  Q_DECLARE_TR_FUNCTIONS(PostUndo)

public:
  PostUndo(const PostCommandOptions& options, TDataModule_Library& module, TerminalProgress& progress);
  PostOutcome run();
  const PostOutcome& known() const { return outcome_; }

private:
  const PostCommandOptions& o_;
  TDataModule_Library& module_;
  TerminalProgress& progress_;
  PostOutcome outcome_;
};

}
