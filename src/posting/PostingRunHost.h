#pragma once
#include "StatementWait.h"

#include <QString>
#include <memory>

namespace tarvo {

class FindingsViewer;

// What the posting pipeline needs of whoever starts it besides the selection: the user's
// answers, the structure validation and the findings viewer. The posting window implements it
// with its controls and modal dialogs; the batch command implements it for a terminal. Every
// call happens on the thread that runs the pipeline, and an exception thrown by a call ends the
// run (the pipeline undoes what it must first).
class PostingRunHost {
public:
  enum class Field { StartDate, Company };
  enum class Notice { Information, Error };

  virtual ~PostingRunHost() = default;

  // A message the user acknowledges (OK).
  virtual void notify(Notice kind, const QString& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool confirm(const QString& text) = 0;
  // Puts the input focus where the user has to correct the selection (no-op without one).
  virtual void focus(Field field) = 0;

  // Re-validates the chart of accounts of the company and returns when that has ended;
  // what stays invalid is left in the inconsistency table.
  virtual void validateChartStructure(double companyCode) = 0;
  // A new findings viewer, released by the caller (also on failure).
  virtual std::unique_ptr<FindingsViewer> createFindingsViewer() = 0;

  // On while statements run (a wait cursor); never on while the user is asked something.
  virtual void setBusy(bool busy) = 0;

  // Who asked for the cancel of a long statement, when it was not the user: the batch command
  // names the signal ("SIGTERM"). Empty (the default): the user.
  virtual QString cancelledBy() const { return QString(); }

  // How the run waits for one of its long statements (the checks, the count, the emptying,
  // the generation), `activity` saying what runs ("Gerando o movimento contábil..."): the
  // window keeps its event loop turning and offers to cancel, the batch command watches its
  // signals. Null (the default): the statement blocks the thread until it ends.
  virtual std::unique_ptr<StatementWait> statementWait(const QString& activity) {
    (void)activity;
    return nullptr;
  }
  // The wait for what is read after the commit, for the record alone (the totals committed):
  // by default the same as statementWait. A host whose cancel means "undo the run" (the batch
  // command's signals) keeps those statements out of it: nothing is left to cancel.
  virtual std::unique_ptr<StatementWait> committedWait(const QString& activity) { return statementWait(activity); }
};

}
