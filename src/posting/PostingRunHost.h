#pragma once
#include "PostingSelection.h"
#include "StatementWait.h"

#include <QString>
#include <memory>

namespace tarvo {

class FindingsViewer;

// What the posting run and the simulation need of whoever starts them: the selection, the
// user's answers, the structure validation and the findings viewer. The posting window
// implements it with its controls and modal dialogs; a batch command implements it for a
// terminal. Every call happens on the thread that runs the operation, and an exception
// thrown by a call ends the operation (the run undoes what it must first).
class PostingRunHost {
public:
  enum class Field { StartDate, Company };
  enum class Notice { Information, Error };

  virtual ~PostingRunHost() = default;

  // The selection as it stands now. Throws when a list behind it is closed or empty: an
  // unknown selection must never be read as "all".
  virtual PostingSelection selection() = 0;
  // False while there is no branch list (no company chosen yet, or the list was closed):
  // there is then no branch key to pass, and neither operation runs.
  virtual bool branchListLoaded() = 0;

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

  // Whether the simulation reads the preview of what it generated (a second pass over the
  // entries before the rollback); a host that shows none spares it.
  virtual bool wantsPreview() { return true; }

  // How the run waits for one of its long statements (the checks, the count, the emptying,
  // the generation), `activity` saying what runs ("Gerando o movimento contábil..."): the
  // window keeps its event loop turning and offers to cancel, the batch command watches its
  // signals. Null (the default): the statement blocks the thread until it ends.
  virtual std::unique_ptr<StatementWait> statementWait(const QString& activity) {
    (void)activity;
    return nullptr;
  }
};

}
