#pragma once
#include "PostingPipeline.h"
#include "PostingUndo.h"

#include <QCoreApplication>
#include <QString>

namespace tarvo {

// What each way a recorded run can end means to whoever reports it: the name the batch
// command's summary and the run record give it, the exit code of tarvo-post, the words a
// person reads in the summary and in the history, and where its message comes from. The only
// place these are mapped (kRows in the .cpp); the command and the history read it.
class PostingOutcomeTable {
  Q_DECLARE_TR_FUNCTIONS(PostingOutcomeTable)

public:
  // Who gives the outcome: the pipeline (one of its outcomes, cancels by signal), the command
  // itself (a refusal before anything ran, a failure), or only the record (read in --history).
  enum class Source { Run, Command, Record, Undo };
  // What the summary's message and stderr say of it.
  enum class Said {
    Nothing,
    RunMessage,       // what the pipeline recorded (a stop's cause, who holds the scope)
    HostNotices,      // the error notices the run gave
    CancelNotice,     // the pipeline's cancel notice
    UnbalancedCount,  // the unbalanced journal entries the guard found
  };

  struct Row {
    Source source;
    PostingPipeline::Outcome run;  // Source::Run: the pipeline's outcome
    int signal;                    // a cancel: the signal that asked for it (0: none)
    const char* name;              // the summary's "outcome"; the record's code
    int exitCode;
    // A file asked for that was not written fails the command (an old file in its place must
    // not be read as this run's), unless nothing of this run could be in it.
    int exitCodeWithFileErrors;
    const char* label;  // "Resultado: ..." and --history; translated when shown
    Said said;
  };

  // The row of a run's outcome; for a cancel, the signal's (0 when none came).
  static const Row& ofRun(PostingPipeline::Outcome outcome, int signal);
  // The row of an undo's outcome (Source::Undo); for a cancel, the signal's.
  static const Row& ofUndo(PostingUndo::Outcome outcome, int signal);
  static const Row& refused();  // the command refused the arguments or the selection
  static const Row& failed();   // an error ended the command
  // The label of a record's or a summary's code; an unknown code as it is.
  static QString label(const QString& name);
  // The message of an outcome whose row says so (Said::CancelNotice, Said::UnbalancedCount).
  static QString unbalancedMessage(qint64 unbalanced);
};

}
