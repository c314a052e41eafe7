#include "PostingRunHistoryText.h"

#include "UserLocale.h"
#include "CompanyCode.h"
#include "EntryTotals.h"
#include "PostingOutcomeTable.h"
#include "ShortDateFormat.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace tarvo {

namespace {

// A run whose session died while it ran: the server finishes a block whose client died, so
// a posting's generation may have committed. A simulation's work is always undone.
QString interruptedMessage(const QString& kind) {
  if (kind == QLatin1String("undo"))
    return PostingRunHistoryText::tr(
        "resultado desconhecido: a sessão terminou durante o desfazimento; "
        "confira os lançamentos do período");
  return kind == QLatin1String("simulation")
             ? PostingRunHistoryText::tr("a sessão terminou durante a simulação; nada foi gravado")
             : PostingRunHistoryText::tr(
                   "resultado desconhecido: a sessão terminou durante o processamento; "
                   "confira os lançamentos do período");
}

// One line per run: line breaks of a message become " / ".
QString folded(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts))
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  return lines.join(QStringLiteral(" / "));
}

QString seconds(const std::optional<qint64>& ms) {
  return ms ? QString::number(double(*ms) / 1000.0, 'f', 1) + QStringLiteral(" s") : QStringLiteral("-");
}

QString countText(const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("-"); }

QJsonValue count(const std::optional<qint64>& n) { return n ? QJsonValue(*n) : QJsonValue(); }

QJsonValue textOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// An amount in JSON: to the cent, as a number.
QJsonValue amount(const std::optional<double>& value) {
  return value ? QJsonValue(double(EntryTotals::cents(*value)) / 100.0) : QJsonValue();
}

// A code of the ERP's (company, branch key, origin) as Oracle shows a number: "1", "1.5".
QString domainNumber(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

QString isoDate(const QDate& d) { return d.toString(Qt::ISODate); }

// The totals the record kept, when it kept them.
QString totalsText(const PostingRunRecord::HistoryEntry& e) {
  if (!e.debit || !e.credit || !e.unbalanced) return {};
  return PostingRunHistoryText::tr("  débito %1 crédito %2 desbalanceados %3")
      .arg(UserLocale::amount(*e.debit), UserLocale::amount(*e.credit), QString::number(*e.unbalanced));
}

// What links an undo and the posting it removed: on the posting, who undid it and when; on
// the undo, which run and why.
QString undoText(const PostingRunRecord::HistoryEntry& e) {
  QStringList parts;
  if (e.undoneByRun > 0)
    parts << PostingRunHistoryText::tr("desfeito em %1 por %2 (desfazimento %3)")
                 .arg(e.undoneAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), folded(e.undoneBy),
                      QString::number(e.undoneByRun));
  if (e.undoesRun > 0) {
    parts << PostingRunHistoryText::tr("desfaz o processamento %1").arg(e.undoesRun);
    if (!e.reason.isEmpty()) parts << PostingRunHistoryText::tr("motivo: %1").arg(folded(e.reason));
  }
  return parts.join(QStringLiteral("; "));
}

// The message a user reads first; a failure's own text after it, on the same line.
QString saidText(const PostingRunRecord::HistoryEntry& e) {
  QString said = folded(PostingRunHistoryText::message(e));
  if (const QString undo = undoText(e); !undo.isEmpty())
    said = undo + (said.isEmpty() ? QString() : QStringLiteral("; ") + said);
  if (!e.technical.isEmpty()) said += (said.isEmpty() ? QString() : QStringLiteral(" -- ")) + folded(e.technical);
  return said;
}

}  // namespace

QString PostingRunHistoryText::message(const PostingRunRecord::HistoryEntry& e) {
  return e.outcome == QLatin1String("interrupted") && e.message.isEmpty() ? interruptedMessage(e.kind) : e.message;
}

QString PostingRunHistoryText::line(const PostingRunRecord::HistoryEntry& e) {
  const QString said = saidText(e);
  return tr("%1  %2  %3  %4@%5  empresa %6 filial %7 origem %8  %9 a %10  %11  linhas de lançamento %12  inconsistências "
            "%13  banco %14, total %15%16")
      .arg(QString::number(e.runId), e.startedAt.toString(ShortDateFormat::dateTimePattern()),
           e.kind == QLatin1String("simulation") ? tr("simulação")
           : e.kind == QLatin1String("undo")     ? tr("desfazimento")
                                                 : tr("processamento"),
           folded(e.dbUser), folded(e.workstation), CompanyCode::text(e.companyCode), domainNumber(e.branchKey),
           domainNumber(e.origin), ShortDateFormat::format(e.startDate))
      .arg(ShortDateFormat::format(e.endDate), folded(PostingOutcomeTable::label(e.outcome)), countText(e.entries),
           countText(e.findings), seconds(e.workMs), seconds(e.durationMs),
           totalsText(e) + (said.isEmpty() ? QString() : QStringLiteral("  ") + said));
}

QString PostingRunHistoryText::text(const Entries& runs) {
  if (runs.isEmpty()) return tr("Nenhum processamento registrado.");
  QStringList lines;
  for (const PostingRunRecord::HistoryEntry& e : runs) lines << line(e);
  return lines.join(u'\n');
}

QJsonArray PostingRunHistoryText::json(const Entries& runs) {
  QJsonArray array;
  for (const PostingRunRecord::HistoryEntry& e : runs) {
    array.append(QJsonObject{
        {QStringLiteral("run_id"), e.runId},
        {QStringLiteral("kind"), e.kind},
        {QStringLiteral("program"), e.program},
        {QStringLiteral("db_user"), e.dbUser},
        {QStringLiteral("workstation"), e.workstation},
        {QStringLiteral("started_at"), e.startedAt.toString(Qt::ISODate)},
        {QStringLiteral("finished_at"),
         e.finishedAt.isValid() ? QJsonValue(e.finishedAt.toString(Qt::ISODate)) : QJsonValue()},
        {QStringLiteral("company"), e.companyCode},
        {QStringLiteral("branch"), e.branchKey},
        {QStringLiteral("from"), isoDate(e.startDate)},
        {QStringLiteral("to"), isoDate(e.endDate)},
        {QStringLiteral("origin"), e.origin},
        {QStringLiteral("outcome"), e.outcome},
        {QStringLiteral("entries"), count(e.entries)},
        {QStringLiteral("findings"), count(e.findings)},
        {QStringLiteral("duration_ms"), count(e.durationMs)},
        {QStringLiteral("work_ms"), count(e.workMs)},
        {QStringLiteral("message"), textOrNull(message(e))},
        {QStringLiteral("technical"), textOrNull(e.technical)},
        {QStringLiteral("debit"), amount(e.debit)},
        {QStringLiteral("credit"), amount(e.credit)},
        {QStringLiteral("unbalanced"), count(e.unbalanced)},
        {QStringLiteral("undoes_run"), e.undoesRun > 0 ? QJsonValue(e.undoesRun) : QJsonValue()},
        {QStringLiteral("reason"), textOrNull(e.reason)},
        {QStringLiteral("undone_by_run"), e.undoneByRun > 0 ? QJsonValue(e.undoneByRun) : QJsonValue()},
        {QStringLiteral("undone_at"),
         e.undoneAt.isValid() ? QJsonValue(e.undoneAt.toString(Qt::ISODate)) : QJsonValue()},
        {QStringLiteral("undone_by"), textOrNull(e.undoneBy)},
    });
  }
  return array;
}

}
