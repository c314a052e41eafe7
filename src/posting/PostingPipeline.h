#pragma once
#include "PostingRunHost.h"
#include "PostingSelection.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tarvo {

class Database;
class EcdChecks;
class FindingsViewer;
class PostingPreview;

// The posting run ("&Processar") and the inconsistency simulation ("&Inconsistências") as one
// declared list of steps (kSteps in the .cpp): the selection and the period, the scope lock and
// the run record, the pre-posting checks with the structure re-validation, the confirmation,
// the transaction, the emptying and the generation, the preview, the guards, then commit or
// rollback, the findings and the closing notice. A simulation differs only in its flags: it
// works inside a transaction that is always undone and shows the viewer with no question.
// The window, the batch command and the benchmarks all reach the generation through here.
//
// The selection is read once by the caller and passed down as a value; none means nothing is
// selected (the window has no branch list yet), never "all".
//
// Database errors are not caught: they end the run and reach the caller after the run has
// released what it created, undone its transaction and recorded the failure.
class PostingPipeline {
  Q_DECLARE_TR_FUNCTIONS(PostingPipeline)

public:
  enum class Outcome {
    BranchNotLoaded,     // nothing selected (no company chosen); nothing ran
    InvalidPeriod,       // a date missing or end before start; nothing ran
    ScopeHeld,           // another session holds an overlapping scope; nothing ran
    StoppedByStructure,  // the structure re-validation left findings
    StoppedByClosing,    // a fiscal-year closing forbids the period
    Declined,            // the confirmation was answered No
    Posted,              // generated and committed
    Simulated,           // simulation shown and rolled back
    Cancelled,           // a long statement was cancelled on request; nothing posted
    RefusedUnbalanced,   // the guard found unbalanced journal entries; rolled back
    RefusedEcdErrors,    // the bookkeeping guard found an error-severity check; rolled back
  };

  struct Flags {
    bool simulation = false;
    // The simulation reads what it generated (the preview) before its rollback.
    bool preview = false;
    // The posting generates inside a transaction of its own and commits only when every journal
    // entry balances, read inside that transaction after the generation.
    bool refuseUnbalanced = false;
    // Likewise, only when no error-severity bookkeeping check (EcdChecks) finds anything.
    bool refuseEcdErrors = false;
  };
  static Flags posting() { return {}; }
  static Flags simulation(bool preview = true) { return {true, preview, false}; }

  struct Result {
    explicit Result(Outcome o = Outcome::Posted, int f = 0) : outcome(o), findings(f) {}
    Outcome outcome;
    int findings;                   // rows of the inconsistency table the viewer read
    QString closingIdentifier;      // StoppedByClosing: the closing fiscal year's identificador
    QString refusal;                // ScopeHeld: who holds the scope
    std::optional<qint64> entries;  // entry lines generated; none when unknown
    // Journal entries (documents) generated; none when not counted (a simulation's preview).
    std::optional<qint64> journalEntries;
    // Cancelled: what the host says asked for the cancel ("SIGTERM"); empty for the user.
    QString cancelledBy;
    qint64 durationMs = 0;  // start to finish (recorded runs)
    qint64 workMs = 0;      // the database work, without the waits for the user
    qint64 runId = 0;       // the record's id (0 when none was written)
    QString message;        // what the record says of the outcome (a stop's cause)
    // A simulation's preview (every detail), or what a posting committed or its guard read
    // (the grand totals); none when unknown.
    std::shared_ptr<const PostingPreview> preview;
    // The bookkeeping checks a simulation read before its rollback, or a guard before its
    // commit; none when not read.
    std::shared_ptr<const EcdChecks> ecdChecks;
  };

  // Who the run record names. Without it the run takes no scope lock and writes no record (a
  // benchmark of the run alone).
  struct Recording {
    QString program;
    QString workstation;
  };

  // pendingFindings is the window's V_EstruturaPlanoContaValida: the row count left by the
  // pre-check that stopped the last posting (0 when none). The posting writes it, the
  // simulation reads it; it outlives both.
  PostingPipeline(Database& db, PostingRunHost& host, double& pendingFindings, std::optional<Recording> recording);
  ~PostingPipeline();
  PostingPipeline(const PostingPipeline&) = delete;
  PostingPipeline& operator=(const PostingPipeline&) = delete;

  Result run(const std::optional<PostingSelection>& selection, const Flags& flags);
  Result post(const std::optional<PostingSelection>& selection) { return run(selection, posting()); }
  Result simulate(const std::optional<PostingSelection>& selection) { return run(selection, simulation()); }

  // The id of the record the last run wrote, also when it then threw; 0 when none was written.
  qint64 runId() const { return runId_; }

  // The statements, as sent to the ERP's database.
  static QStringList countStatement();
  static QStringList emptyingBlock();
  static QStringList generationBlock(bool commit);
  // "dd/mm/yyyy a dd/mm/yyyy"; an empty date gives an empty side.
  static QString periodText(const PostingSelection& selection);
  // Shown when the closing check forbids the period but could not record its finding.
  static QString closingWithoutFindingMessage(const QString& identificador);
  // Shown when the user cancelled a long statement.
  static QString cancelledMessage();
  // Shown when `by` (the host's cancelledBy(): a signal) cancelled it; by the user when empty.
  static QString cancelledMessage(const QString& by, bool simulation);
  // What the progress window says while the generation runs.
  static QString generatingActivity();

  // This machine's name, as the record and the scope show it.
  static QString localWorkstation();
  // The record's outcome code for an outcome.
  static const char* outcomeCode(Outcome outcome);
  // What the record says of an outcome besides its code: why a stop stopped (the fiscal year
  // of the closing, the unbalanced count), who cancelled a posting or a simulation; empty
  // for the others.
  static QString outcomeMessage(const Result& result, bool simulation = false);
  // A failure the server gave as a cancel that nobody here asked for (SQLSTATE 57014 outside
  // our own cancel: a statement time-out, or an administrator's cancel), as the record and the
  // command say it; empty for any other failure.
  static QString serverCancelMessage(const std::exception& error);

private:
  struct Run;
  struct Step {
    const char* name;
    bool (*applies)(const Run& run);
    void (PostingPipeline::*act)(Run& run);
  };
  static const Step kSteps[];

  // The steps, in the order kSteps declares them.
  void requireSelection(Run& run);
  void checkPeriod(Run& run);
  void lockAndRecord(Run& run);
  void createViewer(Run& run);
  void checkStructure(Run& run);
  void checkClosing(Run& run);
  void askConfirmation(Run& run);
  void openTransaction(Run& run);
  void predictPosting(Run& run);
  void emptyFindings(Run& run);
  void generate(Run& run);
  void readPreview(Run& run);
  void guardUnbalanced(Run& run);
  void readEcdChecks(Run& run);
  void guardEcdErrors(Run& run);
  void commit(Run& run);
  void readCommitted(Run& run);
  void countEntries(Run& run);
  void showFindings(Run& run);
  void rollBack(Run& run);
  void finishPosting(Run& run);

  void steps(Run& run);
  void cancelled(Run& run);
  void recordFailure(Run& run, const std::exception_ptr& error);
  void finishRecord(Run& run);
  void tell(Run& run, PostingRunHost::Notice kind, const QString& text);
  bool ask(Run& run, const QString& text);
  int offerFindings(Run& run);
  void reload(Run& run, FindingsViewer& viewer);
  double count();

  Database& db_;
  PostingRunHost& host_;
  double& V_EstruturaPlanoContaValida;
  std::optional<Recording> recording_;
  qint64 runId_ = 0;
};

}
