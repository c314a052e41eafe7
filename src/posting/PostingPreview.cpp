#include "PostingPreview.h"

#include "EcdChecks.h"
#include "GeneratedEntryTotals.h"
#include "Query.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace tarvo {

namespace {

using Part = GeneratedEntryTotals::Part;

std::unique_ptr<Query> opened(Database& db, const QStringList& statement, const PostingSelection& s) {
  auto q = std::make_unique<Query>(db);
  q->setSql(statement);
  GeneratedEntryTotals::bindSelection(*q, s);
  q->open();
  return q;
}

// One part of the statement's result as a query of its own, with the part's columns.
std::unique_ptr<Query> part(Database& db, const Query& all, const std::vector<int>& rows, Part which) {
  std::vector<int> columns;
  for (const ReportColumn& c : GeneratedEntryTotals::columns(which)) {
    const int at = all.fieldIndex(c.field);
    if (at < 0) throw std::logic_error("preview column missing: " + c.field.toStdString());
    columns.push_back(at);
  }
  auto q = std::make_unique<Query>(db);
  q->openCopy(all, rows, columns);
  return q;
}

}  // namespace

PostingPreview::PostingPreview(Database& db, const PostingSelection& selection, Detail detail) {
  if (detail == Detail::Totals) {
    accounts_ = std::make_unique<Query>(db);  // never opened
    origins_ = std::make_unique<Query>(db);
    unbalanced_ = std::make_unique<Query>(db);
    const std::unique_ptr<Query> q = opened(db, GeneratedEntryTotals::totalsStatement(), selection);
    totals_.debitCents = EntryTotals::cents(q->field("DEBITO").asFloat());
    totals_.creditCents = EntryTotals::cents(q->field("CREDITO").asFloat());
    totals_.lines = q->field("QTDE").asInteger();
    totals_.journalEntries = q->field("LANCAMENTOS").asInteger();
    totals_.unbalanced = q->field("DESBALANCEADOS").asInteger();
    return;
  }
  const std::unique_ptr<Query> all = opened(db, GeneratedEntryTotals::accountsAndOriginsStatement(), selection);
  std::map<Part, std::vector<int>> rows;
  const int partColumn = all->fieldIndex(GeneratedEntryTotals::partColumn());
  for (int row = 0; row < all->recordCount(); ++row) rows[Part(all->cellValue(row, partColumn).toInt())].push_back(row);
  accounts_ = part(db, *all, rows[Part::Account], Part::Account);
  origins_ = part(db, *all, rows[Part::Origin], Part::Origin);
  // The journal entries come with the bookkeeping checks: one grouping per entry for both.
  const int invalid = all->fieldIndex("CONTA_INVALIDA_ECD");
  bool accountsValid = true;
  for (int row : rows[Part::Account]) accountsValid = accountsValid && all->cellValue(row, invalid).toInt() == 0;
  checksRead_ = std::make_shared<const EcdChecks>(
      db, selection, accountsValid ? EcdChecks::Accounts::KnownValid : EcdChecks::Accounts::LookUp);
  unbalanced_ = checksRead_->unbalanced(db);

  // Every entry line has one origin: the origins add up to the grand totals.
  const int debit = origins_->fieldIndex("DEBITO"), credit = origins_->fieldIndex("CREDITO"),
            lines = origins_->fieldIndex("QTDE");
  for (int row = 0; row < origins_->recordCount(); ++row) {
    totals_.debitCents += EntryTotals::cents(origins_->cellValue(row, debit).toDouble());
    totals_.creditCents += EntryTotals::cents(origins_->cellValue(row, credit).toDouble());
    totals_.lines += origins_->cellValue(row, lines).toLongLong();
  }
  totals_.unbalanced = unbalanced_->recordCount();
}

PostingPreview::~PostingPreview() = default;

bool PostingPreview::hasTables() const { return accounts_->isOpen(); }
Query& PostingPreview::accounts() const { return *accounts_; }
Query& PostingPreview::origins() const { return *origins_; }
Query& PostingPreview::unbalanced() const { return *unbalanced_; }

QString PostingPreview::activity() { return tr("Calculando a prévia do movimento..."); }

}
