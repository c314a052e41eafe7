#include "PostingPipeline.h"

#include "ChartStructureRevalidation.h"
#include "Database.h"
#include "DatabaseError.h"
#include "EcdChecks.h"
#include "ErrorMessageLookup.h"
#include "FindingsViewer.h"
#include "HostWaits.h"
#include "PostingPreview.h"
#include "PostingRunRecord.h"
#include "PostingScopeLock.h"
#include "PrePostingChecks.h"
#include "Query.h"
#include "ShortDateFormat.h"
#include "SilentAbort.h"
#include "SimulationTransaction.h"
#include "StatementCancelled.h"
#include "TransactionGuard.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSysInfo>
#include <stdexcept>

namespace tarvo {

namespace {

// Translated when shown, in the language of that moment.
QString viewFindingsQuestion() {
  return PostingPipeline::tr(
      "Algumas informações não foram geradas devido a existência de inconsitências, deseja "
      "visualizá-las ?");
}
QString confirmQuestion() { return PostingPipeline::tr("Confirma o Processamento do Movimento Contábil ?"); }
QString doneMessage() { return PostingPipeline::tr("Processamento concluído !"); }
QString branchMissingMessage() { return PostingPipeline::tr("É necessário informar a Filial!"); }
QString cancelledText() { return PostingPipeline::tr("Processamento cancelado pelo usuário. Nada foi contabilizado."); }
// A cancel a signal asked for (the batch command), as the notice says it.
QString cancelledBySignalText(bool simulation, const QString& signal) {
  return (simulation ? PostingPipeline::tr("Simulação cancelada pelo sinal %1. Nada foi gravado.")
                     : PostingPipeline::tr("Processamento cancelado pelo sinal %1. Nada foi contabilizado."))
      .arg(signal);
}

// What the progress window says while each long statement runs.
QString checkingStructure() { return PostingPipeline::tr("Verificando a estrutura do plano de contas..."); }
QString countingFindings() { return PostingPipeline::tr("Contando as inconsistências..."); }
QString checkingClosing() { return PostingPipeline::tr("Verificando o encerramento do exercício..."); }
QString emptyingFindings() { return PostingPipeline::tr("Limpando as inconsistências anteriores..."); }
QString generatingEntries() { return PostingPipeline::tr("Gerando o movimento contábil..."); }
QString totallingCommitted() { return PostingPipeline::tr("Totalizando o movimento contábil gravado..."); }
QString structureCaveat() {
  return PostingPipeline::tr(
      "Uma contabilização deste período não geraria este movimento: a estrutura do plano de "
      "contas continua inválida depois de validada.");
}
QString closingCaveat() {
  return PostingPipeline::tr(
      "Uma contabilização deste período não geraria este movimento: existe um encerramento do "
      "exercício %1 no período.");
}
QString checkingBalance() { return PostingPipeline::tr("Conferindo o balanceamento dos lançamentos..."); }

// Keeps the waits for the user out of the record's work time: a question, a notice and the
// viewer's showing last as long as the user takes.
class WaitClock {
public:
  explicit WaitClock(PostingRunRecord* record) : record_(record) { timer_.start(); }
  ~WaitClock() {
    if (record_) record_->addWait(timer_.elapsed());
  }
  WaitClock(const WaitClock&) = delete;
  WaitClock& operator=(const WaitClock&) = delete;

private:
  PostingRunRecord* record_;
  QElapsedTimer timer_;
};

// What a recorded run reads for its record only never fails a run that succeeded: an error,
// or a cancel of its statements, leaves it unknown.
std::shared_ptr<const PostingPreview> quietTotals(Database& db, const PostingSelection& s) {
  try {
    return std::make_shared<const PostingPreview>(db, s, PostingPreview::Detail::Totals);
  } catch (...) {
    return nullptr;
  }
}

std::optional<qint64> quietCount(Database& db, const PostingSelection& s) {
  try {
    return PostingRunRecord::countEntries(db, s);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// One run's state. The viewer is declared before the transactions: on failure the transaction
// is undone first, then the viewer released, before the error goes on; the scope is given back
// last, once the record is finished.
struct PostingPipeline::Run {
  Run(const std::optional<PostingSelection>& s, const Flags& f, bool recorded)
      : selection(s), flags(f), recorded(recorded) {}

  const PostingSelection& chosen() const { return *selection; }
  bool posting() const { return !flags.simulation; }
  bool guarded() const { return posting() && (flags.refuseUnbalanced || flags.refuseEcdErrors); }

  const std::optional<PostingSelection>& selection;
  const Flags flags;
  const bool recorded;
  bool generates = true;  // a simulation generates only when no pre-check finding is pending
  bool ended = false;     // a step ended the run with `result`
  QString caveat;         // why a simulation's figures cannot predict the posting
  Result result;

  std::unique_ptr<PostingScopeLock> scope;
  std::unique_ptr<PostingRunRecord> record;
  std::unique_ptr<FindingsViewer> viewer;
  std::optional<SimulationTransaction> simulation;
  std::optional<TransactionGuard> transaction;   // a guarded posting's own
  std::shared_ptr<PostingPreview> shownPreview;  // the simulation's, until it is shown
};

// The declared order of both operations. A step runs when it applies to the run; one that ends
// the run sets its result, and the remaining steps do not run.
const PostingPipeline::Step PostingPipeline::kSteps[] = {
    {"selection", [](const Run&) { return true; }, &PostingPipeline::requireSelection},
    {"period", [](const Run&) { return true; }, &PostingPipeline::checkPeriod},
    {"scope and record", [](const Run& r) { return r.recorded; }, &PostingPipeline::lockAndRecord},
    {"viewer", [](const Run& r) { return r.flags.simulation; }, &PostingPipeline::createViewer},
    {"structure", [](const Run& r) { return r.posting(); }, &PostingPipeline::checkStructure},
    {"closing", [](const Run& r) { return r.posting(); }, &PostingPipeline::checkClosing},
    {"confirmation", [](const Run& r) { return r.posting(); }, &PostingPipeline::askConfirmation},
    {"transaction", [](const Run& r) { return r.flags.simulation || r.guarded(); }, &PostingPipeline::openTransaction},
    {"prediction", [](const Run& r) { return r.flags.simulation && r.generates; }, &PostingPipeline::predictPosting},
    {"emptying", [](const Run& r) { return r.generates; }, &PostingPipeline::emptyFindings},
    {"generation", [](const Run& r) { return r.generates; }, &PostingPipeline::generate},
    {"preview", [](const Run& r) { return r.flags.simulation && r.generates && r.flags.preview; },
     &PostingPipeline::readPreview},
    {"bookkeeping checks", [](const Run& r) { return r.flags.simulation && r.generates && r.flags.preview; },
     &PostingPipeline::readEcdChecks},
    {"unbalanced guard", [](const Run& r) { return r.posting() && r.flags.refuseUnbalanced; },
     &PostingPipeline::guardUnbalanced},
    {"bookkeeping guard", [](const Run& r) { return r.posting() && r.flags.refuseEcdErrors; },
     &PostingPipeline::guardEcdErrors},
    {"commit", [](const Run& r) { return r.guarded(); }, &PostingPipeline::commit},
    {"entry count", [](const Run& r) { return r.flags.simulation && r.generates && r.recorded; },
     &PostingPipeline::countEntries},
    {"findings", [](const Run&) { return true; }, &PostingPipeline::showFindings},
    {"rollback", [](const Run& r) { return r.flags.simulation; }, &PostingPipeline::rollBack},
    {"closing notice", [](const Run& r) { return r.posting(); }, &PostingPipeline::finishPosting},
    {"committed totals", [](const Run& r) { return r.posting() && r.recorded; }, &PostingPipeline::readCommitted},
};

PostingPipeline::PostingPipeline(Database& db, PostingRunHost& host, double& pendingFindings,
                                 std::optional<Recording> recording)
    : db_(db), host_(host), V_EstruturaPlanoContaValida(pendingFindings), recording_(std::move(recording)) {}

PostingPipeline::~PostingPipeline() = default;

QStringList PostingPipeline::countStatement() {
  return {QStringLiteral("select count(i.codigo_empresa)qtde"),
          QStringLiteral("from tarvo_fis.inconsistencia_contabilizacao i")};
}

QStringList PostingPipeline::emptyingBlock() {
  return {QStringLiteral("BEGIN "), QStringLiteral(" DELETE FROM tarvo_fis.inconsistencia_contabilizacao; "),
          QStringLiteral("END; ")};
}

QStringList PostingPipeline::generationBlock(bool commit) {
  QStringList lines = {QStringLiteral("BEGIN "),
                       QStringLiteral(" tarvo_fis.pkg_contabilizacao.gera_contabilizacao(:codigo_empresa, "
                                      ":id_filial, :data_inicial, :data_final, :id_origem); ")};
  if (commit) lines << QStringLiteral(" commit; ");
  lines << QStringLiteral("END; ");
  return lines;
}

QString PostingPipeline::periodText(const PostingSelection& selection) {
  const auto text = [](const std::optional<QDate>& d) { return d ? ShortDateFormat::format(*d) : QString(); };
  return text(selection.startDate) + tr(" a ") + text(selection.endDate);
}

QString PostingPipeline::cancelledMessage() { return cancelledText(); }

QString PostingPipeline::cancelledMessage(const QString& by, bool simulation) {
  return by.isEmpty() ? cancelledText() : cancelledBySignalText(simulation, by);
}

QString PostingPipeline::serverCancelMessage(const std::exception& error) {
  const auto* e = dynamic_cast<const DatabaseError*>(&error);
  if (!e || dynamic_cast<const StatementCancelled*>(&error) || e->sqlstate() != StatementCancelled::kSqlState)
    return {};
  // The server names a statement time-out in its message ("canceling statement due to
  // statement timeout"); an administrator's cancel reads otherwise.
  if (QString::fromStdString(e->primary()).contains(QLatin1String("timeout"), Qt::CaseInsensitive))
    return tr("tempo limite do servidor esgotado (statement_timeout): o servidor interrompeu a instrução");
  return tr(
      "a instrução foi cancelada no servidor, não por este programa (por um administrador ou pelo tempo "
      "limite do servidor)");
}

QString PostingPipeline::generatingActivity() { return generatingEntries(); }

QString PostingPipeline::closingWithoutFindingMessage(const QString& identificador) {
  return tr("Existe um processamento de encerramento do exercício %1 nesse período que impede "
            "de processar a contabilidade, e não foi possível registrar a inconsistência. É "
            "necessário cancelá-lo para prosseguir com a operação.")
      .arg(identificador);
}

QString PostingPipeline::localWorkstation() { return QSysInfo::machineHostName(); }

const char* PostingPipeline::outcomeCode(Outcome outcome) {
  switch (outcome) {
    case Outcome::Posted: return PostingRunRecord::kPosted;
    case Outcome::Simulated: return PostingRunRecord::kSimulated;
    case Outcome::StoppedByStructure:
    case Outcome::StoppedByClosing: return PostingRunRecord::kStopped;
    case Outcome::Declined:
    case Outcome::Cancelled: return PostingRunRecord::kCancelled;
    case Outcome::InvalidPeriod:
    case Outcome::BranchNotLoaded:
    case Outcome::ScopeHeld:
    case Outcome::RefusedUnbalanced:
    case Outcome::RefusedEcdErrors: return PostingRunRecord::kRefused;
  }
  return PostingRunRecord::kFailed;
}

QString PostingPipeline::outcomeMessage(const Result& result, bool simulation) {
  switch (result.outcome) {
    case Outcome::StoppedByStructure:
      return tr("A estrutura do plano de contas continua inválida (%1 inconsistência(s)); nada foi gerado.")
          .arg(result.findings);
    case Outcome::StoppedByClosing:
      return tr("Existe um encerramento do exercício %1 no período; nada foi gerado.%2")
          .arg(result.closingIdentifier,
               result.findings > 0 ? QString() : tr(" A inconsistência não pôde ser registrada."));
    case Outcome::ScopeHeld: return result.refusal;
    case Outcome::RefusedUnbalanced: return tr("não processado: lançamentos desbalanceados");
    case Outcome::Cancelled:
      if (simulation)
        return result.cancelledBy.isEmpty()
                   ? tr("simulação cancelada pelo usuário; nada foi gravado")
                   : tr("simulação cancelada pelo sinal %1; nada foi gravado").arg(result.cancelledBy);
      return result.cancelledBy.isEmpty()
                 ? tr("cancelado pelo usuário; nada foi contabilizado")
                 : tr("cancelado pelo sinal %1; nada foi contabilizado").arg(result.cancelledBy);
    case Outcome::RefusedEcdErrors:
      return tr("não processado: erros na pré-validação ECD (%1)")
          .arg(result.ecdChecks ? result.ecdChecks->errorSummary() : QString());
    default: return {};
  }
}

PostingPipeline::Result PostingPipeline::run(const std::optional<PostingSelection>& selection, const Flags& flags) {
  Run run(selection, flags, recording_.has_value());
  runId_ = 0;
  try {
    steps(run);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // Undone first, then the viewer released, then the failure recorded.
    run.simulation.reset();
    run.transaction.reset();
    run.viewer.reset();
    recordFailure(run, error);
    throw;
  }
  finishRecord(run);
  return run.result;
}

// Every step that applies, in order, until one ends the run. A cancelled statement ends it
// once its work is undone: nothing of the generation is committed.
void PostingPipeline::steps(Run& run) {
  try {
    for (const Step& step : kSteps) {
      if (!step.applies(run)) continue;
      (this->*step.act)(run);
      if (run.ended) return;
    }
  } catch (const StatementCancelled&) {
    cancelled(run);
  }
}

void PostingPipeline::cancelled(Run& run) {
  {
    BusyScope busy(host_);
    if (run.simulation) run.simulation->undo();
    if (run.transaction) run.transaction->rollback();
  }
  // No pre-check finding is pending after it.
  V_EstruturaPlanoContaValida = 0;
  const QString by = host_.cancelledBy();
  tell(run, PostingRunHost::Notice::Information, cancelledMessage(by, run.flags.simulation));
  run.result = Result{Outcome::Cancelled};
  run.result.cancelledBy = by;
  run.ended = true;
}

// A failed run is recorded all the same; a silent abort ends it as the user's choice.
void PostingPipeline::recordFailure(Run& run, const std::exception_ptr& error) {
  if (!run.record) return;
  try {
    std::rethrow_exception(error);
  } catch (const SilentAbort&) {
    run.record->finishQuietly(PostingRunRecord::kCancelled, QString());
  } catch (const std::exception& e) {
    const QString technical = QString::fromUtf8(e.what());
    // The error lookup reads any 57014 as a cancel: one nobody here asked for is the server's.
    const QString serverCancel = serverCancelMessage(e);
    run.record->finishQuietly(PostingRunRecord::kFailed,
                              serverCancel.isEmpty() ? quietErrorMessage(db_, technical) : serverCancel, technical);
  } catch (...) {
    run.record->finishQuietly(PostingRunRecord::kFailed, QString());
  }
}

void PostingPipeline::finishRecord(Run& run) {
  Result& r = run.result;
  if (!run.record) return;
  r.runId = runId_;  // the record forgets its id once finished
  if (r.outcome == Outcome::ScopeHeld) {
    r.message = r.refusal;  // finished when refused
    return;
  }
  r.durationMs = run.record->elapsedMs();
  r.workMs = run.record->workMs();
  r.message = outcomeMessage(r, run.flags.simulation);
  if (r.preview) run.record->setTotals(r.preview->totals());
  run.record->finish(outcomeCode(r.outcome), r.entries, r.findings, r.message);
}

void PostingPipeline::tell(Run& run, PostingRunHost::Notice kind, const QString& text) {
  WaitClock wait(run.record.get());
  host_.notify(kind, text);
}

bool PostingPipeline::ask(Run& run, const QString& text) {
  WaitClock wait(run.record.get());
  return host_.confirm(text);
}

// Without a branch list there is no branch key to pass, and none may stand for "all".
void PostingPipeline::requireSelection(Run& run) {
  if (run.selection) return;
  tell(run, PostingRunHost::Notice::Error, branchMissingMessage());
  host_.focus(PostingRunHost::Field::Company);
  run.result = Result{Outcome::BranchNotLoaded};
  run.ended = true;
}

void PostingPipeline::checkPeriod(Run& run) {
  const PostingPeriod::Problem period = run.chosen().periodProblem();
  if (period == PostingPeriod::Problem::None) return;
  tell(run, PostingRunHost::Notice::Error, PostingPeriod::message(period));
  host_.focus(PostingRunHost::Field::StartDate);
  run.result = Result{Outcome::InvalidPeriod};
  run.ended = true;
}

// Nothing runs while another session holds an overlapping scope; the refusal is recorded.
void PostingPipeline::lockAndRecord(Run& run) {
  const PostingSelection& s = run.chosen();
  run.scope = std::make_unique<PostingScopeLock>(db_);
  run.record = std::make_unique<PostingRunRecord>(
      db_, run.flags.simulation ? PostingRunRecord::Kind::Simulation : PostingRunRecord::Kind::Posting,
      recording_->program, recording_->workstation);
  const QString refusal = run.scope->acquire(s.companyCode, s.startDate.value_or(QDate()), s.endDate.value_or(QDate()),
                                             recording_->workstation);
  run.record->start(s);
  runId_ = run.record->id();
  if (refusal.isEmpty()) return;
  run.record->finishQuietly(PostingRunRecord::kRefused, refusal);
  tell(run, PostingRunHost::Notice::Error, refusal);
  run.result = Result{Outcome::ScopeHeld};
  run.result.refusal = refusal;
  run.ended = true;
}

void PostingPipeline::createViewer(Run& run) {
  run.generates = V_EstruturaPlanoContaValida == 0;
  run.viewer = host_.createFindingsViewer();
}

void PostingPipeline::checkStructure(Run& run) {
  V_EstruturaPlanoContaValida = 0;
  const double company = run.chosen().companyCode;
  bool invalidStructure;
  {
    LongStatement statement(host_, db_, checkingStructure());
    invalidStructure = PrePostingChecks(db_).ExisteContaEstruturaInvalida(company);
  }
  if (!invalidStructure) return;
  host_.validateChartStructure(company);
  {
    LongStatement statement(host_, db_, countingFindings());
    V_EstruturaPlanoContaValida = count();
  }
  if (V_EstruturaPlanoContaValida <= 0) return;
  run.result = Result{Outcome::StoppedByStructure, offerFindings(run)};
  run.ended = true;
}

void PostingPipeline::checkClosing(Run& run) {
  const PostingSelection& s = run.chosen();
  V_EstruturaPlanoContaValida = 0;
  QString identificador;
  bool closed;
  {
    LongStatement statement(host_, db_, checkingClosing());
    closed =
        PrePostingChecks(db_).VerificaEncerramentoExercicio(s.companyCode, *s.startDate, *s.endDate, &identificador);
    if (closed) {
      V_EstruturaPlanoContaValida = 1;
      V_EstruturaPlanoContaValida = count();
    }
  }
  if (!closed) return;
  if (V_EstruturaPlanoContaValida > 0) {
    run.result = Result{Outcome::StoppedByClosing, offerFindings(run)};
  } else {
    // The closing's finding could not be written: the period is closed all the same.
    tell(run, PostingRunHost::Notice::Error, closingWithoutFindingMessage(identificador));
    run.result = Result{Outcome::StoppedByClosing};
  }
  run.result.closingIdentifier = identificador;
  run.ended = true;
}

void PostingPipeline::askConfirmation(Run& run) {
  if (ask(run, confirmQuestion())) return;
  run.result = Result{Outcome::Declined};
  run.ended = true;
}

// The simulation's is always undone; with a transaction already open (the host's) it joins it
// behind a savepoint. A guarded posting needs one of its own: its commit is the guard's to give.
void PostingPipeline::openTransaction(Run& run) {
  if (run.flags.simulation) {
    run.simulation.emplace(db_);
    return;
  }
  if (db_.inTransaction()) throw std::logic_error("a guarded posting commits its own transaction; one is already open");
  run.transaction.emplace(db_);
}

// A posting re-validates the chart first and stops on what stays invalid or on a closing:
// the simulation does the same inside its transaction, which undoes the re-validation with
// the rest, so that its preview shows what a posting made right after it would commit. When
// a posting would stop instead, the preview says so.
void PostingPipeline::predictPosting(Run& run) {
  const PostingSelection& s = run.chosen();
  LongStatement statement(host_, db_, checkingStructure());
  PrePostingChecks checks(db_);
  if (checks.ExisteContaEstruturaInvalida(s.companyCode)) {
    ChartStructureRevalidation(db_, ChartStructureRevalidation::Mode::InsideTransaction).run(s.companyCode);
    // What the posting counts after its re-validation to decide whether it stops.
    if (count() > 0) {
      run.caveat = structureCaveat();
      return;
    }
  }
  QString identificador;
  if (s.startDate && s.endDate &&
      checks.VerificaEncerramentoExercicio(s.companyCode, *s.startDate, *s.endDate, &identificador))
    run.caveat = closingCaveat().arg(identificador);
}

void PostingPipeline::emptyFindings(Run&) {
  LongStatement statement(host_, db_, emptyingFindings());
  Query q(db_);
  q.setSql(emptyingBlock());
  q.execute();
}

// The posting's block commits by itself unless a transaction of ours holds it for a guard.
void PostingPipeline::generate(Run& run) {
  const PostingSelection& s = run.chosen();
  LongStatement statement(host_, db_, generatingEntries());
  Query q(db_);
  q.setSql(generationBlock(run.posting() && !run.transaction));
  q.setFloat(QStringLiteral("codigo_empresa"), s.companyCode);
  q.setFloat(QStringLiteral("id_filial"), s.branchKey);
  q.setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q.setDateTime(QStringLiteral("data_final"), s.endDate ? QDateTime(*s.endDate, QTime(0, 0)) : QDateTime());
  q.setFloat(QStringLiteral("id_origem"), s.origin);
  q.execute();
}

// What the generation wrote, read before the rollback undoes it; cancelled like the generation.
void PostingPipeline::readPreview(Run& run) {
  LongStatement statement(host_, db_, PostingPreview::activity());
  auto preview = std::make_shared<PostingPreview>(db_, run.chosen());
  preview->setCaveat(run.caveat);
  run.shownPreview = preview;
  run.result.preview = std::move(preview);
}

// Read inside the posting's own transaction, after the generation and before the commit: what
// is read here is what the commit would make permanent.
void PostingPipeline::guardUnbalanced(Run& run) {
  std::shared_ptr<const PostingPreview> totals;
  {
    LongStatement statement(host_, db_, checkingBalance());
    totals = std::make_shared<const PostingPreview>(db_, run.chosen(), PostingPreview::Detail::Totals);
  }
  if (totals->totals().unbalanced == 0) {
    run.result.preview = std::move(totals);
    return;
  }
  {
    BusyScope busy(host_);
    run.transaction->rollback();
  }
  run.result = Result{Outcome::RefusedUnbalanced};
  run.result.preview = std::move(totals);
  run.ended = true;
}

// After the preview, before the rollback: the same entries the preview read, which a full
// preview has read already with its unbalanced entries.
void PostingPipeline::readEcdChecks(Run& run) {
  if (run.shownPreview && run.shownPreview->ecdChecksRead()) {
    run.result.ecdChecks = run.shownPreview->ecdChecksRead();
  } else {
    LongStatement statement(host_, db_, EcdChecks::activity());
    run.result.ecdChecks = std::make_shared<const EcdChecks>(db_, run.chosen());
  }
  if (run.shownPreview) run.shownPreview->setEcdChecks(run.result.ecdChecks);
}

// Inside the posting's own transaction, as the unbalanced guard: what the commit would keep.
void PostingPipeline::guardEcdErrors(Run& run) {
  std::shared_ptr<const EcdChecks> checks;
  {
    LongStatement statement(host_, db_, EcdChecks::activity());
    checks = std::make_shared<const EcdChecks>(db_, run.chosen());
  }
  run.result.ecdChecks = checks;
  if (checks->errors() == 0) return;
  {
    BusyScope busy(host_);
    run.transaction->rollback();
  }
  std::shared_ptr<const PostingPreview> preview = std::move(run.result.preview);
  run.result = Result{Outcome::RefusedEcdErrors};
  run.result.preview = std::move(preview);
  run.result.ecdChecks = std::move(checks);
  run.ended = true;
}

void PostingPipeline::commit(Run& run) {
  BusyScope busy(host_);
  run.transaction->commit();
}

// What a posting committed, for the record: its entry lines and their totals, under the host's
// wait for what follows the commit (the window keeps painting; a signal to the command no longer
// cancels). Cancelling it only leaves them unknown. A guard has read them already, inside the
// transaction that is now committed.
void PostingPipeline::readCommitted(Run& run) {
  if (!run.result.preview) {
    BusyScope busy(host_);
    const std::unique_ptr<StatementWait> wait = host_.committedWait(totallingCommitted());
    StatementWaitScope scope(db_, wait.get());
    run.result.preview = quietTotals(db_, run.chosen());
    // The totals count the entry lines too: one pass over the entries instead of two.
    if (!run.result.preview) run.result.entries = quietCount(db_, run.chosen());
  }
  if (run.result.preview) {
    run.result.entries = run.result.preview->totals().lines;
    run.result.journalEntries = run.result.preview->totals().journalEntries;
  }
}

// The last moment before the rollback: the preview counted the lines already.
void PostingPipeline::countEntries(Run& run) {
  if (!run.result.preview) {
    run.result.entries = quietCount(db_, run.chosen());
    return;
  }
  run.result.entries = run.result.preview->totals().lines;
  run.result.journalEntries = run.result.preview->totals().journalEntries;
}

// The posting offers the findings when there are some; the simulation always shows its viewer,
// with the preview beside the findings.
void PostingPipeline::showFindings(Run& run) {
  if (run.posting()) {
    run.result.findings = offerFindings(run);
    return;
  }
  reload(run, *run.viewer);
  run.result.findings = run.viewer->rowCount();
  if (run.result.preview) run.viewer->setPreview(run.result.preview);
  WaitClock wait(run.record.get());
  run.viewer->show();
}

// A viewer made for one offer: reloaded, shown when it has rows and the user wants it, and
// released here on every path.
int PostingPipeline::offerFindings(Run& run) {
  const std::unique_ptr<FindingsViewer> viewer = host_.createFindingsViewer();
  reload(run, *viewer);
  const int rows = viewer->rowCount();
  if (rows > 0 && ask(run, viewFindingsQuestion())) {
    WaitClock wait(run.record.get());
    viewer->show();
  }
  return rows;
}

void PostingPipeline::reload(Run& run, FindingsViewer& viewer) {
  BusyScope busy(host_);
  viewer.reload(run.chosen().companyText, periodText(run.chosen()));
}

void PostingPipeline::rollBack(Run& run) {
  {
    BusyScope busy(host_);
    run.simulation->undo();
  }
  run.result.outcome = Outcome::Simulated;
}

void PostingPipeline::finishPosting(Run& run) {
  tell(run, PostingRunHost::Notice::Information, doneMessage());
  V_EstruturaPlanoContaValida = 0;
  run.result.outcome = Outcome::Posted;
}

double PostingPipeline::count() {
  Query q(db_);
  q.setSql(countStatement());
  q.open();
  return q.field(QStringLiteral("qtde")).asFloat();
}

}
