#include "PostingPreview.h"

#include "GeneratedEntryTotals.h"
#include "Query.h"

namespace tarvo {

namespace {

std::unique_ptr<Query> opened(Database& db, const QStringList& statement, const PostingSelection& s) {
  auto q = std::make_unique<Query>(db);
  q->setSql(statement);
  q->setFloat(QStringLiteral("codigo_empresa"), s.companyCode);
  q->setFloat(QStringLiteral("id_filial"), s.branchKey);
  q->setFloat(QStringLiteral("id_origem"), s.origin);
  // Whole days, as the generation takes them: up to the start of the day after the end.
  q->setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q->setDate(QStringLiteral("data_seguinte"), s.endDate ? s.endDate->addDays(1) : QDate());
  q->open();
  return q;
}

}  // namespace

PostingPreview::PostingPreview(Database& db, const PostingSelection& selection, Detail detail) {
  if (detail == Detail::Full) accounts_ = opened(db, GeneratedEntryTotals::accountsStatement(), selection);
  origins_ = opened(db, GeneratedEntryTotals::originsStatement(), selection);
  unbalanced_ = opened(db, GeneratedEntryTotals::unbalancedStatement(), selection);
  if (!accounts_) accounts_ = std::make_unique<Query>(db);  // never opened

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

bool PostingPreview::hasAccounts() const { return accounts_->isOpen(); }
Query& PostingPreview::accounts() const { return *accounts_; }
Query& PostingPreview::origins() const { return *origins_; }
Query& PostingPreview::unbalanced() const { return *unbalanced_; }

QString PostingPreview::activity() { return tr("Calculando a prévia do movimento..."); }

}
