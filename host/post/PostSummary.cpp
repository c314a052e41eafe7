#include "PostSummary.h"

#include "UserLocale.h"
#include "EntryTotals.h"
#include "PostRun.h"
#include "PostingOutcomeTable.h"
#include "PostingPreview.h"
#include "PreviewJson.h"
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
              // "entries" kept for the scripts that read it: the entry lines, as "entry_lines".
              {QStringLiteral("entries"), QJsonValue()},
              {QStringLiteral("entry_lines"), QJsonValue()},
              {QStringLiteral("journal_entries"), QJsonValue()},
              {QStringLiteral("findings"), QJsonValue()},
              {QStringLiteral("work_ms"), QJsonValue()},
              {QStringLiteral("technical"), QJsonValue()},
              {QStringLiteral("preview"), QJsonValue()},
              {QStringLiteral("totals"), QJsonValue()},
              {QStringLiteral("ecd_checks"), QJsonValue()},
              {QStringLiteral("file_errors"), QJsonArray()}} {}

void PostSummary::take(const PostOutcome& outcome) {
  if (outcome.branchKey) fields_[QStringLiteral("branch")] = *outcome.branchKey;
  if (outcome.runId > 0) fields_[QStringLiteral("run_id")] = outcome.runId;
  if (outcome.result) takeResult(outcome);
  if (outcome.undo) takeUndo(outcome);
  if (outcome.preview) fields_[QStringLiteral("preview")] = PreviewJson::of(*outcome.preview);
  if (!outcome.fileErrors.isEmpty())
    fields_[QStringLiteral("file_errors")] = QJsonArray::fromStringList(outcome.fileErrors);
}

void PostSummary::takeResult(const PostOutcome& outcome) {
  using Outcome = PostingPipeline::Outcome;
  const PostingPipeline::Result& r = *outcome.result;
  const QJsonValue lines = r.entries ? QJsonValue(*r.entries) : QJsonValue();
  fields_[QStringLiteral("entries")] = lines;
  fields_[QStringLiteral("entry_lines")] = lines;
  fields_[QStringLiteral("journal_entries")] = r.journalEntries ? QJsonValue(*r.journalEntries) : QJsonValue();
  fields_[QStringLiteral("duration_ms")] = r.durationMs;
  fields_[QStringLiteral("work_ms")] = r.workMs;
  // A held scope let nothing run: no findings were read.
  if (r.outcome != Outcome::ScopeHeld) fields_[QStringLiteral("findings")] = r.findings;
  // What a posting committed, or what its guard read before refusing it.
  if ((r.outcome == Outcome::Posted || r.outcome == Outcome::RefusedUnbalanced ||
       r.outcome == Outcome::RefusedEcdErrors) &&
      r.preview)
    fields_[QStringLiteral("totals")] = PreviewJson::totals(r.preview->totals());
  // What the simulation or the bookkeeping guard found.
  if (r.ecdChecks) fields_[QStringLiteral("ecd_checks")] = PreviewJson::ecdChecks(*r.ecdChecks);
}

// An undo: the selection of the run it undoes, the lines and totals it removed (none when it
// refused); no findings are read.
void PostSummary::takeUndo(const PostOutcome& outcome) {
  const PostingUndo::Result& r = *outcome.undo;
  fields_[QStringLiteral("undoes_run")] = r.undoesRun;
  if (r.selection) {
    fields_[QStringLiteral("company")] = r.selection->companyCode;
    fields_[QStringLiteral("origin")] = r.selection->origin;
    fields_[QStringLiteral("from")] =
        r.selection->startDate ? QJsonValue(isoDate(*r.selection->startDate)) : QJsonValue();
    fields_[QStringLiteral("to")] = r.selection->endDate ? QJsonValue(isoDate(*r.selection->endDate)) : QJsonValue();
  }
  fields_[QStringLiteral("entries")] = r.entries ? QJsonValue(*r.entries) : QJsonValue();
  fields_[QStringLiteral("duration_ms")] = r.durationMs;
  fields_[QStringLiteral("work_ms")] = r.workMs;
  if (r.preview) fields_[QStringLiteral("totals")] = PreviewJson::totals(r.preview->totals());
}

void PostSummary::setTechnical(const QString& technical) { fields_[QStringLiteral("technical")] = technical; }

bool PostSummary::print(std::FILE* out, const QString& outcome, int exitCode, const QString& message,
                        qint64 elapsedMs) {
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
    written =
        printLine(out, tr("Prévia do movimento: débito %1, crédito %2, %3 conta(s), %4 lançamento(s) desbalanceado(s)")
                           .arg(UserLocale::amount(p.value(QStringLiteral("debit")).toDouble()),
                                UserLocale::amount(p.value(QStringLiteral("credit")).toDouble()),
                                UserLocale::count(p.value(QStringLiteral("accounts")).toArray().size()),
                                UserLocale::count(p.value(QStringLiteral("unbalanced")).toInteger())));
  }
  QString counts;
  if (const QJsonValue entries = fields_.value(QStringLiteral("journal_entries")); entries.isDouble())
    counts += tr(", %1 lançamento(s)").arg(UserLocale::count(entries.toInteger()));
  if (const QJsonValue lines = fields_.value(QStringLiteral("entry_lines")); lines.isDouble())
    counts += tr(", %1 linha(s) de lançamento").arg(UserLocale::count(lines.toInteger()));
  if (const QJsonValue findings = fields_.value(QStringLiteral("findings")); findings.isDouble())
    counts += tr(", %1 inconsistência(s)").arg(findings.toInt());
  return printLine(out, tr("Resultado: %1%2").arg(PostingOutcomeTable::label(outcome), counts)) && written;
}

}
