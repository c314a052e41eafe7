#pragma once
#include "EntryTotals.h"
#include "PostingSelection.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

namespace tarvo {

class Database;
class EcdChecks;
class Query;

// What the generation wrote for a selection, read through our view of the ERP's entries
// (TARVO_CTB.GENERATED_ENTRY, statements in GeneratedEntryTotals) as they stand on the
// connection at that moment: inside the simulation, after the generation and before the
// rollback; after a posting, once it has committed. Per account, per origin, the journal
// entries whose debits and credits differ (read with the bookkeeping checks), and the grand
// totals. The rows stay in memory
// when the transaction that held them is gone, for the viewer, the report and the command.
//
// Database errors (and StatementCancelled, when a wait on the connection cancels) are not
// caught: the caller runs it under the wait it wants and decides what a failure means.
class PostingPreview {
  Q_DECLARE_TR_FUNCTIONS(PostingPreview)

public:
  enum class Detail {
    Totals,  // the grand totals alone (a cheaper statement): the run record
    Full,    // and the tables per account, per origin and of unbalanced entries: the
             // preview shown and exported
  };

  PostingPreview(Database& db, const PostingSelection& selection, Detail detail = Detail::Full);
  ~PostingPreview();
  PostingPreview(const PostingPreview&) = delete;
  PostingPreview& operator=(const PostingPreview&) = delete;

  // The tables, open only when read with Detail::Full. The rows never change; a reader
  // may move a query's cursor (a grid, an export).
  bool hasTables() const;
  Query& accounts() const;    // GeneratedEntryTotals::accountColumns()
  Query& origins() const;     // GeneratedEntryTotals::originColumns()
  Query& unbalanced() const;  // GeneratedEntryTotals::unbalancedColumns()
  const EntryTotals& totals() const { return totals_; }
  // Why these figures are not what a posting of the same selection would commit (a posting
  // would stop first); empty when they are.
  const QString& caveat() const { return caveat_; }
  void setCaveat(const QString& caveat) { caveat_ = caveat; }
  // The bookkeeping checks the simulation read over the same entries, shown and printed with
  // the preview; none when not read.
  const std::shared_ptr<const EcdChecks>& ecdChecks() const { return ecdChecks_; }
  void setEcdChecks(std::shared_ptr<const EcdChecks> checks) { ecdChecks_ = std::move(checks); }
  // The checks a full preview read with its table of unbalanced entries, over the same lines,
  // whether shown or not; none with Detail::Totals.
  const std::shared_ptr<const EcdChecks>& ecdChecksRead() const { return checksRead_; }

  // What the progress window says while the simulation reads it.
  static QString activity();

private:
  QString caveat_;
  std::shared_ptr<const EcdChecks> ecdChecks_, checksRead_;
  std::unique_ptr<Query> accounts_, origins_, unbalanced_;
  EntryTotals totals_;
};

}
