#pragma once
#include "PostingPipeline.h"
#include "PostingRunRecord.h"
#include "PostingSelection.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tarvo {

class Database;
class PostingPreview;
class PostingRunHost;

// The undo of a committed posting: its selection's journal entries removed through our
// schema's seam (TARVO_CTB.PKG_POSTING_UNDO.REMOVE_ENTRIES, which a DBA maps to the ERP's own
// removal), recorded as a run of its own kind linked to the run it undid. The window and the
// command both undo through here.
//
// It refuses, and records why, when the run is not a committed posting or was undone already,
// another session holds its scope, a fiscal-year closing falls in its period, a later posting
// overlaps its selection (its lines would go too), or the selection's entries no longer match
// what the run recorded. Otherwise, inside one transaction: the totals read again, the entries
// removed, nothing of the selection left, the commit; the record is finished after it. A
// simulation does the same inside a transaction that is always undone, and keeps the preview
// of what it would remove.
//
// A cancel (StatementCancelled from the host's wait) or any failure undoes the transaction
// first: every entry stays. Database errors are not caught: they reach the caller once the
// record says so.
class PostingUndo {
  Q_DECLARE_TR_FUNCTIONS(PostingUndo)

public:
  enum class Outcome {
    Undone,            // removed and committed
    Simulated,         // what it would remove read, and rolled back
    NotFound,          // no run of that id; nothing recorded
    NotUndoable,       // not a committed posting
    AlreadyUndone,     // an earlier undo removed it
    ScopeHeld,         // another session holds an overlapping scope
    StoppedByClosing,  // a fiscal-year closing in the period
    LaterPosting,      // a later posting overlaps the selection
    EntriesChanged,    // the entries differ from what the run recorded
    Cancelled,         // cancelled on request; every entry stays
  };

  struct Result {
    Outcome outcome = Outcome::NotFound;
    qint64 runId = 0;                           // the undo's own record (0 when none was written)
    qint64 undoesRun = 0;                       // the run it undoes
    std::optional<PostingSelection> selection;  // that run's, when it exists
    QString message;                            // what the record says; a refusal's cause
    std::optional<qint64> entries;              // entry lines removed (or that would be)
    // What it removed (the totals) or would remove (every detail); none when refused.
    std::shared_ptr<const PostingPreview> preview;
    qint64 durationMs = 0;
    qint64 workMs = 0;
  };

  PostingUndo(Database& db, PostingRunHost& host, PostingPipeline::Recording recording);

  // reason: required to undo (reasonProblem), optional to simulate.
  Result run(qint64 runId, const QString& reason, bool simulate);
  Result undo(qint64 runId, const QString& reason) { return run(runId, reason, false); }
  Result simulate(qint64 runId) { return run(runId, QString(), true); }

  // The id of the record the last run wrote, also when it then threw; 0 when none.
  qint64 recordId() const { return recordId_; }

  // Why a reason is not enough (empty when it is): at least kMinReasonLength characters and
  // two words.
  static constexpr int kMinReasonLength = 10;
  static QString reasonProblem(const QString& reason);
  // The record's outcome code of an outcome.
  static const char* outcomeCode(Outcome outcome);

  // The statements, as sent to the ERP's database.
  static QStringList removalBlock();
  static QStringList laterPostingStatement();

private:
  struct Run;
  void steps(Run& run);
  bool refuse(Run& run, Outcome outcome, const QString& message);
  bool checkRun(Run& run);
  bool checkClosing(Run& run);
  bool checkLaterPosting(Run& run);
  QString entriesDiffer(const Run& run, const EntryTotals& now) const;
  void remove(Run& run);
  qint64 remaining(Run& run);

  Database& db_;
  PostingRunHost& host_;
  PostingPipeline::Recording recording_;
  qint64 recordId_ = 0;
};

}
