#pragma once
#include "ReportColumn.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace tarvo {

class EcdChecks;
struct EntryTotals;
class Field;
class PostingPreview;
class Query;

// The preview and the grand totals as the batch command's JSON gives them: the totals'
// debit, credit, net, lines and unbalanced; for a preview, one object per account and per
// origin, keyed by the columns' JSON keys (GeneratedEntryTotals). Amounts to the cent.
class PreviewJson {
public:
  static QJsonObject totals(const EntryTotals& totals);
  // The grand totals, "accounts" (empty without the tables) and "origins".
  static QJsonObject of(const PostingPreview& preview);
  // One object per bookkeeping check: "check", "severity" ("error" or "warning"), "count"
  // (exact) and "entries" (the journal entry numbers, at most EcdChecks::kListedEntries).
  static QJsonArray ecdChecks(const EcdChecks& checks);

  // One object per row of `rows` over the columns that have a JSON key; the query's cursor
  // is back on its first row afterwards.
  static QJsonArray rows(Query& rows, const QList<ReportColumn>& columns);
  static QJsonValue value(const Field& value, ReportColumn::Value kind);
};

}
