#pragma once
#include "PostingRunHost.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace tarvo {

class Database;
class FindingsViewer;
class PostingPreview;

// The posting run ("&Processar") and the inconsistency simulation ("&Inconsistências")
// without any widget: the steps, the statements, the questions and the transaction
// handling. The host supplies the selection and the user's side (PostingRunHost).
//
// Database errors are not caught: they end the operation and reach the caller after the
// operation has released what it created (and, in the simulation, rolled back).
class PostingRun {
  Q_DECLARE_TR_FUNCTIONS(PostingRun)

public:
  enum class Outcome {
    InvalidPeriod,        // a date missing or end before start; nothing ran
    StoppedByStructure,   // the structure re-validation left findings
    StoppedByClosing,     // a fiscal-year closing forbids the period
    Declined,             // the confirmation was answered No
    Posted,               // generated and committed
    BranchNotLoaded,      // no branch list yet (no company chosen); nothing ran
    Simulated,            // simulation shown and rolled back
    Cancelled,            // a long statement was cancelled at the user's request; nothing posted
  };
  struct Result {
    Result(Outcome o, int f = 0, QString identificador = {})
        : outcome(o), findings(f), closingIdentifier(std::move(identificador)) {}
    Outcome outcome;
    int findings;               // rows of the inconsistency table the viewer read
    QString closingIdentifier;  // StoppedByClosing: the closing fiscal year's identificador
    // Simulated after generating: what the generation wrote, read before the rollback.
    std::shared_ptr<const PostingPreview> preview;
  };

  // pendingFindings is the window's V_EstruturaPlanoContaValida: the row count left by the
  // pre-check that stopped the last run (0 when none). The run writes it, the simulation
  // reads it; it outlives both.
  PostingRun(Database& db, PostingRunHost& host, double& pendingFindings);

  Result post();      // b_processarClick after the active control was cleared
  Result simulate();  // b_inconsitenciaClick after the active control was cleared

  // The statements, as sent to the ERP's database.
  static QStringList countStatement();
  static QStringList emptyingBlock();
  static QStringList generationBlock(bool commit);
  // "dd/mm/yyyy a dd/mm/yyyy"; an empty date gives an empty side.
  static QString periodText(const PostingSelection& selection);
  // Shown when the closing check forbids the period but could not record its finding.
  static QString closingWithoutFindingMessage(const QString& identificador);
  // Shown when the user (or a signal to the batch command) cancelled a long statement.
  static QString cancelledMessage();
  // What the progress window says while the generation runs.
  static QString generatingActivity();

private:
  Result refuseWithoutBranch();
  Result cancelled();
  std::optional<Result> checkAndGenerate(const PostingSelection& selection);
  Result stopWithFindings(Outcome outcome, const PostingSelection& selection);
  int showFindings(const PostingSelection& selection);
  double countFindings();
  void emptyFindings();
  void generate(const PostingSelection& selection, bool commit);

  Database& db_;
  PostingRunHost& host_;
  double& V_EstruturaPlanoContaValida;
};

}
