#include "PostCommand.h"

#include "TDataModule_Library.h"
#include "BrazilianLocale.h"
#include "CompanyCode.h"
#include "DatabaseError.h"
#include "ErrorMessageLookup.h"
#include "InconsistencyReport.h"
#include "EntryTotals.h"
#include "GeneratedEntryTotals.h"
#include "PostingSelectionService.h"
#include "PostingPreview.h"
#include "PreviewCsvExport.h"
#include "PostingRunRecord.h"
#include "Query.h"
#include "PostingPipeline.h"
#include "ShortDateFormat.h"
#include "TargetFile.h"
#include "TerminalPostingHost.h"
#include "TerminalProgress.h"
#include "TerminationSignals.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace tarvo {

namespace {

const char* const kProgram = "tarvo-post";

QString isoDate(const QDate& d) { return d.toString(Qt::ISODate); }

QString outcomeLabel(const QString& code) {
  static const QHash<QString, const char*> labels = {
      {QStringLiteral("running"), QT_TRANSLATE_NOOP("PostCommand", "em andamento")},
      {QStringLiteral("posted"), QT_TRANSLATE_NOOP("PostCommand", "processado")},
      {QStringLiteral("simulated"), QT_TRANSLATE_NOOP("PostCommand", "simulado")},
      {QStringLiteral("stopped"), QT_TRANSLATE_NOOP("PostCommand", "interrompido por inconsistências")},
      {QStringLiteral("cancelled"), QT_TRANSLATE_NOOP("PostCommand", "cancelado")},
      {QStringLiteral("refused"), QT_TRANSLATE_NOOP("PostCommand", "recusado")},
      {QStringLiteral("failed"), QT_TRANSLATE_NOOP("PostCommand", "falhou")},
      {QStringLiteral("interrupted"), QT_TRANSLATE_NOOP("PostCommand", "interrompido (sessão encerrada)")},
      {QStringLiteral("unbalanced"), QT_TRANSLATE_NOOP("PostCommand", "não processado: lançamentos desbalanceados na prévia")},
  };
  const char* label = labels.value(code);
  return label ? PostCommand::tr(label) : code;
}

// A run whose session died while it ran: the server finishes a block whose client died, so
// a posting's generation may have committed. A simulation's work is always undone.
QString interruptedMessage(const QString& kind) {
  return kind == QLatin1String("simulation")
             ? PostCommand::tr("a sessão terminou durante a simulação; nada foi gravado")
             : PostCommand::tr("resultado desconhecido: a sessão terminou durante o processamento; confira os "
                               "lançamentos do período");
}

// One line per run: line breaks of a message (or of any text the record holds) become " / ".
QString folded(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts))
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  return lines.join(QStringLiteral(" / "));
}

QString seconds(const std::optional<qint64>& ms) {
  return ms ? QString::number(double(*ms) / 1000.0, 'f', 1) + QStringLiteral(" s") : QStringLiteral("-");
}

QString noConnection() { return PostCommand::tr("Não foi possível conectar ao banco de dados."); }
QString badConninfoText() {
  return PostCommand::tr("Não foi possível conectar ao banco de dados: o texto de conexão (--conninfo) é inválido.");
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

// The simulation's preview: the grand totals and one object per account.
QJsonObject previewJson(const PostingPreview& preview) {
  QJsonObject json = totalsJson(preview.totals());
  QJsonArray accounts;
  if (preview.hasTables()) {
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
  }
  json[QStringLiteral("accounts")] = accounts;
  QJsonArray origins;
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
  json[QStringLiteral("origins")] = origins;
  return json;
}

// A code of the ERP's (company, branch key, origin) as Oracle shows a number: "1", "1.5".
QString domainNumber(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

}

PostCommand::PostCommand(PostCommandOptions options, std::FILE* out, std::FILE* err)
    : o_(std::move(options)), out_(out), err_(err) {}

void PostCommand::print(std::FILE* to, const QString& text) {
  std::fputs(text.toUtf8().constData(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

int PostCommand::run() {
  startedMs_ = QDateTime::currentMSecsSinceEpoch();
  if (o_.action == PostCommandOptions::Action::Help) {
    print(out_, PostCommandOptions::helpText());
    return kPosted;
  }
  if (o_.action == PostCommandOptions::Action::Run) {
    summary_ = {{QStringLiteral("simulate"), o_.simulate},
                {QStringLiteral("company"), o_.company},
                {QStringLiteral("branch"), o_.branchKey ? QJsonValue(*o_.branchKey) : QJsonValue()},
                {QStringLiteral("origin"), o_.origin},
                {QStringLiteral("from"), isoDate(o_.start)},
                {QStringLiteral("to"), isoDate(o_.end)},
                {QStringLiteral("run_id"), QJsonValue()},
                {QStringLiteral("entries"), QJsonValue()},
                {QStringLiteral("findings"), QJsonValue()},
                {QStringLiteral("work_ms"), QJsonValue()},
                {QStringLiteral("technical"), QJsonValue()},
                {QStringLiteral("preview"), QJsonValue()},
                {QStringLiteral("totals"), QJsonValue()},
                {QStringLiteral("file_errors"), QJsonArray()}};
    const QString badFile = checkOutputFiles();
    if (!badFile.isEmpty()) return refuse(badFile);
    // Known before anything runs: a report that would come out as boxes is not written.
    if (!o_.findingsPdf.isEmpty()) {
      if (const QString fonts = InconsistencyReport::fontProblem(); !fonts.isEmpty()) return failWith(fonts, QString());
    }
  }
  DeploymentSettings settings = DeploymentSettings::load();
  if (!o_.conninfo.isEmpty()) {
    // The connection string says it all; user and password of the settings would override it.
    settings.server = o_.conninfo;
    settings.user.clear();
    settings.password.clear();
  }
  TDataModule_Library module(QString(), settings);
  Database& db = module.Database1;
  try {
    connect(db);
  } catch (const DatabaseError& e) {
    if (db.connected()) return fail(&db, e);  // the session's set-up failed, on a connection
    return failWith(badConninfo() ? badConninfoText() : noConnection(), QString::fromStdString(e.primary()).trimmed());
  } catch (const std::exception& e) {
    return fail(&db, e);
  }
  try {
    if (o_.action == PostCommandOptions::Action::History) return printHistory(db);
    TerminalProgress progress(err_);
    return runPosting(module, progress);
  } catch (const std::exception& e) {
    return fail(&db, e);
  }
}

void PostCommand::connect(Database& db) {
  db.open();  // runs the ERP's session set-up: SET ROLE, NLS parameters, company
}

bool PostCommand::badConninfo() const {
  if (o_.conninfo.isEmpty()) return false;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(o_.conninfo.toUtf8().constData(), &error);
  PQconninfoFree(options);
  PQfreemem(error);
  return options == nullptr;
}

QString PostCommand::checkOutputFiles() const {
  for (const QString& path : {o_.findingsPdf, o_.findingsCsv, o_.previewCsv}) {
    if (path.isEmpty()) continue;
    if (const QString refused = TargetFile::refusal(path); !refused.isEmpty()) return refused;
  }
  return {};
}

int PostCommand::runPosting(TDataModule_Library& module, TerminalProgress& progress) {
  Database& db = module.Database1;
  const PostingSelectionService::Checked checked =
      PostingSelectionService(db).check({o_.company, o_.branchKey, o_.origin, o_.start, o_.end});
  if (!checked.selection) return refuse(checked.refusal);
  const PostingSelection& selection = *checked.selection;
  summary_[QStringLiteral("branch")] = selection.branchKey;
  module.SetEmpresa(o_.company);  // the session on the chosen company, as the ERP sets it

  TerminalPostingHost host(db, progress, {o_.findingsPdf, o_.findingsCsv});
  TerminationSignals termination;  // from here on SIGINT/SIGTERM/SIGHUP cancel the run
  host.watch(termination);
  double pendingFindings = 0;  // a new process has no finding pending from an earlier run
  PostingPipeline run(db, host, pendingFindings,
                      PostingPipeline::Recording{QString::fromLatin1(kProgram), PostingPipeline::localWorkstation()});
  progress.step((o_.simulate ? tr("Simulando a contabilização de %1...")
                             : tr("Processando a contabilização de %1..."))
                    .arg(selection.companyText));
  PostingPipeline::Result r;
  QStringList previewErrors;  // the preview file, when asked and not written
  bool refusedUnbalanced = false;
  try {
    r = o_.simulate || o_.refuseUnbalanced ? run.simulate(selection) : run.post(selection);
    if (r.outcome == PostingPipeline::Outcome::Simulated && r.preview) {
      summary_[QStringLiteral("preview")] = previewJson(*r.preview);
      if (!o_.previewCsv.isEmpty()) {
        try {
          PreviewCsvExport::write(*r.preview, o_.previewCsv);
        } catch (const std::runtime_error& e) {
          previewErrors << QString::fromUtf8(e.what());
        }
      }
      if (o_.refuseUnbalanced) {
        if (r.preview->totals().unbalanced > 0) {
          refusedUnbalanced = true;
        } else if (previewErrors.isEmpty()) {
          progress.step(tr("Processando a contabilização de %1...").arg(selection.companyText));
          r = run.post(selection);
        }
      }
    }
  } catch (...) {
    // A failed run was recorded all the same: its id goes with the failure.
    if (run.runId() > 0) summary_[QStringLiteral("run_id")] = run.runId();
    throw;
  }
  progress.finish();
  // Never "simulated" with exit 0 for a run that was asked to post: without a preview the
  // condition cannot be checked, so nothing was posted, and that is a failure.
  if (o_.refuseUnbalanced && r.outcome == PostingPipeline::Outcome::Simulated && !r.preview) {
    if (r.runId > 0) summary_[QStringLiteral("run_id")] = r.runId;
    return failWith(tr("A prévia do movimento não pôde ser lida; nada foi processado."), QString());
  }

  if (r.runId > 0) summary_[QStringLiteral("run_id")] = r.runId;
  summary_[QStringLiteral("entries")] = r.entries ? QJsonValue(*r.entries) : QJsonValue();
  summary_[QStringLiteral("duration_ms")] = r.durationMs;
  summary_[QStringLiteral("work_ms")] = r.workMs;
  if (r.outcome == PostingPipeline::Outcome::ScopeHeld) {
    summary_[QStringLiteral("findings")] = QJsonValue();
    summary(QStringLiteral("refused"), kRefused, r.refusal);
    return kRefused;
  }
  summary_[QStringLiteral("findings")] = r.findings;
  if (r.outcome == PostingPipeline::Outcome::Posted && r.preview)
    summary_[QStringLiteral("totals")] = totalsJson(r.preview->totals());
  QString code = QString::fromLatin1(PostingPipeline::outcomeCode(r.outcome));
  int exit = kPosted;
  QString message;
  if (refusedUnbalanced) {
    // The simulation was undone; nothing was posted.
    code = QStringLiteral("unbalanced");
    exit = kStopped;
    message = tr("A prévia do movimento tem %1 lançamento(s) desbalanceado(s); nada foi processado.")
                  .arg(BrazilianLocale::count(r.preview->totals().unbalanced));
    print(err_, QStringLiteral("tarvo-post: ") + message);
  } else switch (r.outcome) {
    case PostingPipeline::Outcome::Posted:
    case PostingPipeline::Outcome::Simulated: exit = kPosted; break;
    case PostingPipeline::Outcome::StoppedByStructure:
    case PostingPipeline::Outcome::StoppedByClosing:
      exit = kStopped;
      message = r.message;
      break;
    case PostingPipeline::Outcome::Cancelled:
      exit = TerminationSignals::exitCode(termination.received());
      message = PostingPipeline::cancelledMessage();
      break;
    default: exit = kRefused; message = host.errors().join(u'\n'); break;
  }
  if (termination.received() && r.outcome != PostingPipeline::Outcome::Cancelled)
    print(err_, tr("tarvo-post: %1 recebido quando não havia mais o que cancelar; o resultado é o que o "
                   "banco de dados registrou.")
                    .arg(TerminationSignals::name(termination.received())));
  // A findings file that was not written fails the command, whatever the run did: an old
  // file left in its place must not be read as this run's. The outcome still says what the
  // database holds.
  const QStringList fileErrors = host.exportErrors() + previewErrors;
  if (!fileErrors.isEmpty()) {
    QJsonArray files;
    for (const QString& e : fileErrors) {
      print(err_, QStringLiteral("tarvo-post: ") + e);
      files.append(e);
    }
    summary_[QStringLiteral("file_errors")] = files;
    message = fileErrors.join(QStringLiteral(" "));
    if (exit == kPosted || exit == kStopped) exit = kFailed;
  }
  summary(code, exit, message);
  return exit;
}

int PostCommand::printHistory(Database& db) {
  print(out_, historyText(PostingRunRecord::history(db, o_.history), o_.json));
  return kPosted;
}

QString PostCommand::historyText(const QList<PostingRunRecord::HistoryEntry>& history, bool json) {
  QJsonArray runs;
  QStringList lines;
  for (const PostingRunRecord::HistoryEntry& e : history) {
    const QString message = e.outcome == QLatin1String("interrupted") && e.message.isEmpty()
                                ? interruptedMessage(e.kind)
                                : e.message;
    const auto count = [](const std::optional<qint64>& n) { return n ? QJsonValue(*n) : QJsonValue(); };
    runs.append(QJsonObject{
        {QStringLiteral("run_id"), e.runId},
        {QStringLiteral("kind"), e.kind},
        {QStringLiteral("program"), e.program},
        {QStringLiteral("db_user"), e.dbUser},
        {QStringLiteral("workstation"), e.workstation},
        {QStringLiteral("started_at"), e.startedAt.toString(Qt::ISODate)},
        {QStringLiteral("finished_at"), e.finishedAt.isValid() ? QJsonValue(e.finishedAt.toString(Qt::ISODate)) : QJsonValue()},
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
        {QStringLiteral("message"), message.isEmpty() ? QJsonValue() : QJsonValue(message)},
        {QStringLiteral("technical"), e.technical.isEmpty() ? QJsonValue() : QJsonValue(e.technical)},
        {QStringLiteral("debit"), e.debit ? amount(*e.debit) : QJsonValue()},
        {QStringLiteral("credit"), e.credit ? amount(*e.credit) : QJsonValue()},
        {QStringLiteral("unbalanced"), count(e.unbalanced)},
    });
    const auto countText = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("-"); };
    // The message a user reads first; a failure's own text after it, on the same line.
    QString said = folded(message);
    const QString totals = e.debit && e.credit && e.unbalanced
                               ? tr("  débito %1 crédito %2 desbalanceados %3")
                                     .arg(BrazilianLocale::amount(*e.debit), BrazilianLocale::amount(*e.credit),
                                          QString::number(*e.unbalanced))
                               : QString();
    if (!e.technical.isEmpty()) said += (said.isEmpty() ? QString() : QStringLiteral(" -- ")) + folded(e.technical);
    lines << tr("%1  %2  %3  %4@%5  empresa %6 filial %7 origem %8  %9 a %10  %11  lançamentos %12  inconsistências %13  banco %14, total %15%16")
                 .arg(QString::number(e.runId), e.startedAt.toString(ShortDateFormat::dateTimePattern()),
                      e.kind == QLatin1String("simulation") ? tr("simulação") : tr("processamento"),
                      folded(e.dbUser), folded(e.workstation), CompanyCode::text(e.companyCode), domainNumber(e.branchKey),
                      domainNumber(e.origin), ShortDateFormat::format(e.startDate))
                 .arg(ShortDateFormat::format(e.endDate), folded(outcomeLabel(e.outcome)), countText(e.entries),
                      countText(e.findings), seconds(e.workMs), seconds(e.durationMs),
                      totals + (said.isEmpty() ? QString() : QStringLiteral("  ") + said));
  }
  if (json) return QString::fromUtf8(QJsonDocument(runs).toJson(QJsonDocument::Compact));
  if (lines.isEmpty()) return tr("Nenhum processamento registrado.");
  return lines.join(u'\n');
}

int PostCommand::refuse(const QString& message) {
  print(err_, QStringLiteral("tarvo-post: ") + message);
  if (o_.action == PostCommandOptions::Action::Run) summary(QStringLiteral("refused"), kRefused, message);
  return kRefused;
}

int PostCommand::fail(Database* db, const std::exception& e) {
  const QString technical = QString::fromUtf8(e.what()).trimmed();
  QString shown;
  if (db && db->connected()) {
    try {
      shown = ErrorMessageLookup::message(*db, technical);
    } catch (const std::exception&) {
      // No message from the database (connection lost): the technical text's first line.
    }
  }
  if (shown.isEmpty()) shown = technical.section(u'\n', 0, 0);
  return failWith(shown, technical);
}

int PostCommand::failWith(const QString& message, const QString& technical) {
  print(err_, QStringLiteral("tarvo-post: ") + message);
  if (!technical.isEmpty() && technical != message)
    print(err_, tr("tarvo-post: informações técnicas: ") + technical);
  if (o_.action == PostCommandOptions::Action::Run) {
    if (!technical.isEmpty()) summary_[QStringLiteral("technical")] = technical;
    summary(QStringLiteral("failed"), kFailed, message);
  }
  return kFailed;
}

void PostCommand::summary(const QString& outcome, int exitCode, const QString& message) {
  summary_[QStringLiteral("outcome")] = outcome;
  summary_[QStringLiteral("exit_code")] = exitCode;
  summary_[QStringLiteral("message")] = message.isEmpty() ? QJsonValue() : QJsonValue(message);
  if (!summary_.contains(QStringLiteral("duration_ms")))
    summary_[QStringLiteral("duration_ms")] = QDateTime::currentMSecsSinceEpoch() - startedMs_;
  if (!o_.json) {
    if (summary_.value(QStringLiteral("preview")).isObject()) {
      const QJsonObject p = summary_.value(QStringLiteral("preview")).toObject();
      print(out_, tr("Prévia do movimento: débito %1, crédito %2, %3 conta(s), %4 lançamento(s) desbalanceado(s)")
                      .arg(BrazilianLocale::amount(p.value(QStringLiteral("debit")).toDouble()),
                           BrazilianLocale::amount(p.value(QStringLiteral("credit")).toDouble()),
                           BrazilianLocale::count(p.value(QStringLiteral("accounts")).toArray().size()),
                           BrazilianLocale::count(p.value(QStringLiteral("unbalanced")).toInteger())));
    }
    print(out_, tr("Resultado: %1%2").arg(outcomeLabel(outcome),
                                                    summary_.value(QStringLiteral("findings")).isDouble()
                                                        ? tr(", %1 inconsistência(s)").arg(summary_.value(QStringLiteral("findings")).toInt())
                                                        : QString()));
    return;
  }
  print(out_, QString::fromUtf8(QJsonDocument(summary_).toJson(QJsonDocument::Compact)));
}

}
