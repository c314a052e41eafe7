#include "PreviewJson.h"

#include "EcdChecks.h"
#include "EntryTotals.h"
#include "GeneratedEntryTotals.h"
#include "PostingPreview.h"
#include "Query.h"

#include <QJsonArray>

namespace tarvo {

QJsonObject PreviewJson::totals(const EntryTotals& t) {
  return {{QStringLiteral("debit"), double(t.debitCents) / 100.0},
          {QStringLiteral("credit"), double(t.creditCents) / 100.0},
          {QStringLiteral("net"), double(t.debitCents - t.creditCents) / 100.0},
          {QStringLiteral("lines"), t.lines},
          {QStringLiteral("unbalanced"), t.unbalanced}};
}

QJsonValue PreviewJson::value(const Field& f, ReportColumn::Value kind) {
  switch (kind) {
    case ReportColumn::Value::Number: return f.asFloat();
    case ReportColumn::Value::Count: return f.asInteger();
    case ReportColumn::Value::Amount: return double(EntryTotals::cents(f.asFloat())) / 100.0;
    case ReportColumn::Value::Date:
      return f.isNull() ? QJsonValue() : QJsonValue(f.value().toDate().toString(Qt::ISODate));
    case ReportColumn::Value::Text: break;
  }
  return f.asString();
}

QJsonArray PreviewJson::rows(Query& q, const QList<ReportColumn>& columns) {
  QJsonArray json;
  for (int row = 0; row < q.recordCount(); ++row) {
    q.moveTo(row);
    QJsonObject object;
    for (const ReportColumn& c : columns)
      if (!c.jsonKey.isEmpty()) object[c.jsonKey] = value(q.field(c.field), c.value);
    json.append(object);
  }
  q.first();
  return json;
}

QJsonArray PreviewJson::ecdChecks(const EcdChecks& checks) {
  QJsonArray json;
  for (const EcdChecks::Check& c : checks.checks()) {
    QJsonArray entries;
    for (qint64 entry : c.entries) entries.append(entry);
    json.append(QJsonObject{{QStringLiteral("check"), QLatin1String(c.name)},
                            {QStringLiteral("severity"), QLatin1String(EcdChecks::severityName(c.severity))},
                            {QStringLiteral("count"), c.count},
                            {QStringLiteral("entries"), entries}});
  }
  return json;
}

QJsonObject PreviewJson::of(const PostingPreview& preview) {
  QJsonObject json = totals(preview.totals());
  json[QStringLiteral("accounts")] =
      preview.hasTables() ? rows(preview.accounts(), GeneratedEntryTotals::accountColumns()) : QJsonArray();
  json[QStringLiteral("origins")] = rows(preview.origins(), GeneratedEntryTotals::originColumns());
  return json;
}

}
