#include "PostSummary.h"

#include "BrazilianLocale.h"
#include "EntryTotals.h"
#include "PostRun.h"
#include "PostingOutcomeTable.h"
#include "PostingPreview.h"
#include "Query.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarvo {

namespace {

QString isoDate(const QDate& d) { return d.toString(Qt::ISODate); }

bool printLine(std::FILE* to, const QString& text) {
  const bool written = std::fputs(text.toUtf8().constData(), to) >= 0 && std::fputc('\n', to) != EOF;
  return std::fflush(to) == 0 && written && !std::ferror(to);
}

// An amount in JSON: to the cent, as a number.
QJsonValue amount(double value) { return double(EntryTotals::cents(value)) / 100.0; }

QJsonObject totalsJson(const EntryTotals& t) {
  return {{QStringLiteral("debit"), double(t.debitCents) / 100.0},
          {QStringLiteral("credit"), double(t.creditCents) / 100.0},
          {QStringLiteral("net"), double(t.debitCents - t.creditCents) / 100.0},
          {QStringLiteral("lines"), t.lines},
          {QStringLiteral("unbalanced"), t.unbalanced}};
}

QJsonArray accountsJson(const PostingPreview& preview) {
  QJsonArray accounts;
  if (!preview.hasTables()) return accounts;
  Query& q = preview.accounts();
  for (int row = 0; row < q.recordCount(); ++row) {
    q.moveTo(row);
    accounts.append(QJsonObject{
        {QStringLiteral("account"), q.field(QStringLiteral("CODIGO_CONTA_CONTABIL")).asFloat()},
        {QStringLiteral("classification"), q.field(QStringLiteral("CLASSIFICACAO")).asString()},
        {QStringLiteral("name"), q.field(QStringLiteral("DESCRICAO_CONTA")).asString()},
        {QStringLiteral("debit"), amount(q.field(QStringLiteral("DEBITO")).asFloat())},
        {QStringLiteral("credit"), amount(q.field(QStringLiteral("CREDITO")).asFloat())},
        {QStringLiteral("net"), amount(q.field(QStringLiteral("SALDO")).asFloat())}});
  }
  q.first();
  return accounts;
}

QJsonArray originsJson(const PostingPreview& preview) {
  QJsonArray origins;
  if (!preview.hasTables()) return origins;
  Query& o = preview.origins();
  for (int row = 0; row < o.recordCount(); ++row) {
    o.moveTo(row);
    origins.append(QJsonObject{{QStringLiteral("origin"), o.field(QStringLiteral("ID_ORIGEM")).asFloat()},
                               {QStringLiteral("name"), o.field(QStringLiteral("DESCRICAO")).asString()},
                               {QStringLiteral("lines"), o.field(QStringLiteral("QTDE")).asInteger()},
                               {QStringLiteral("debit"), amount(o.field(QStringLiteral("DEBITO")).asFloat())},
                               {QStringLiteral("credit"), amount(o.field(QStringLiteral("CREDITO")).asFloat())},
                               {QStringLiteral("net"), amount(o.field(QStringLiteral("SALDO")).asFloat())}});
  }
  o.first();
  return origins;
}

// The preview: the grand totals and one object per account and per origin.
QJsonObject previewJson(const PostingPreview& preview) {
  QJsonObject json = totalsJson(preview.totals());
  json[QStringLiteral("accounts")] = accountsJson(preview);
  json[QStringLiteral("origins")] = originsJson(preview);
  return json;
}

}  // namespace

PostSummary::PostSummary(const PostCommandOptions& o)
    : json_(o.json),
      fields_{{QStringLiteral("simulate"), o.simulate},
              {QStringLiteral("company"), o.company},
              {QStringLiteral("branch"), o.branchKey ? QJsonValue(*o.branchKey) : QJsonValue()},
              {QStringLiteral("origin"), o.origin},
              {QStringLiteral("from"), isoDate(o.start)},
              {QStringLiteral("to"), isoDate(o.end)},
              {QStringLiteral("run_id"), QJsonValue()},
              {QStringLiteral("entries"), QJsonValue()},
              {QStringLiteral("findings"), QJsonValue()},
              {QStringLiteral("work_ms"), QJsonValue()},
              {QStringLiteral("technical"), QJsonValue()},
              {QStringLiteral("preview"), QJsonValue()},
              {QStringLiteral("totals"), QJsonValue()},
              {QStringLiteral("file_errors"), QJsonArray()}} {}

void PostSummary::take(const PostOutcome& outcome) {
  if (outcome.branchKey) fields_[QStringLiteral("branch")] = *outcome.branchKey;
  if (outcome.runId > 0) fields_[QStringLiteral("run_id")] = outcome.runId;
  if (outcome.result) takeResult(outcome);
  if (outcome.preview) fields_[QStringLiteral("preview")] = previewJson(*outcome.preview);
  if (!outcome.fileErrors.isEmpty()) fields_[QStringLiteral("file_errors")] = QJsonArray::fromStringList(outcome.fileErrors);
}

void PostSummary::takeResult(const PostOutcome& outcome) {
  using Outcome = PostingPipeline::Outcome;
  const PostingPipeline::Result& r = *outcome.result;
  fields_[QStringLiteral("entries")] = r.entries ? QJsonValue(*r.entries) : QJsonValue();
  fields_[QStringLiteral("duration_ms")] = r.durationMs;
  fields_[QStringLiteral("work_ms")] = r.workMs;
  // A held scope let nothing run: no findings were read.
  if (r.outcome != Outcome::ScopeHeld) fields_[QStringLiteral("findings")] = r.findings;
  // What a posting committed, or what its guard read before refusing it.
  if ((r.outcome == Outcome::Posted || r.outcome == Outcome::RefusedUnbalanced) && r.preview)
    fields_[QStringLiteral("totals")] = totalsJson(r.preview->totals());
}

void PostSummary::setTechnical(const QString& technical) { fields_[QStringLiteral("technical")] = technical; }

bool PostSummary::print(std::FILE* out, const QString& outcome, int exitCode, const QString& message, qint64 elapsedMs) {
  fields_[QStringLiteral("outcome")] = outcome;
  fields_[QStringLiteral("exit_code")] = exitCode;
  fields_[QStringLiteral("message")] = message.isEmpty() ? QJsonValue() : QJsonValue(message);
  if (!fields_.contains(QStringLiteral("duration_ms"))) fields_[QStringLiteral("duration_ms")] = elapsedMs;
  if (json_) return printLine(out, QString::fromUtf8(QJsonDocument(fields_).toJson(QJsonDocument::Compact)));
  return printText(out, outcome);
}

bool PostSummary::printText(std::FILE* out, const QString& outcome) const {
  bool written = true;
  if (fields_.value(QStringLiteral("preview")).isObject()) {
    const QJsonObject p = fields_.value(QStringLiteral("preview")).toObject();
    written = printLine(out, tr("Prévia do movimento: débito %1, crédito %2, %3 conta(s), %4 lançamento(s) desbalanceado(s)")
                       .arg(BrazilianLocale::amount(p.value(QStringLiteral("debit")).toDouble()),
                            BrazilianLocale::amount(p.value(QStringLiteral("credit")).toDouble()),
                            BrazilianLocale::count(p.value(QStringLiteral("accounts")).toArray().size()),
                            BrazilianLocale::count(p.value(QStringLiteral("unbalanced")).toInteger())));
  }
  const QJsonValue findings = fields_.value(QStringLiteral("findings"));
  return printLine(out, tr("Resultado: %1%2").arg(PostingOutcomeTable::label(outcome),
                                          findings.isDouble() ? tr(", %1 inconsistência(s)").arg(findings.toInt())
                                                              : QString())) && written;
}

}
