#include "PostingUndo.h"

#include "UserLocale.h"
#include "Database.h"
#include "ErrorMessageLookup.h"
#include "HostWaits.h"
#include "PostingOutcomeTable.h"
#include "PostingPreview.h"
#include "PostingRunHost.h"
#include "PostingScopeLock.h"
#include "PrePostingChecks.h"
#include "Query.h"
#include "ShortDateFormat.h"
#include "SilentAbort.h"
#include "SimulationTransaction.h"
#include "StatementCancelled.h"
#include "TransactionGuard.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <stdexcept>

namespace tarvo {

namespace {

QString checkingClosing() { return PostingUndo::tr("Verificando o encerramento do exercício..."); }
QString checkingLater() { return PostingUndo::tr("Procurando processamentos posteriores..."); }
QString checkingEntries() { return PostingUndo::tr("Conferindo os lançamentos do processamento..."); }
QString removingEntries() { return PostingUndo::tr("Removendo os lançamentos do processamento..."); }
QString checkingRemoval() { return PostingUndo::tr("Conferindo a remoção..."); }
QString cancelledText() {
  return PostingUndo::tr("Desfazimento cancelado pelo usuário. Nenhum lançamento foi removido.");
}

void bindSelection(Query& q, const PostingSelection& s) {
  q.setFloat(QStringLiteral("codigo_empresa"), s.companyCode);
  q.setFloat(QStringLiteral("id_filial"), s.branchKey);
  q.setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q.setDateTime(QStringLiteral("data_final"), s.endDate ? QDateTime(*s.endDate, QTime(0, 0)) : QDateTime());
  q.setFloat(QStringLiteral("id_origem"), s.origin);
}

QString dateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

}  // namespace

struct PostingUndo::Run {
  qint64 id = 0;
  QString reason;
  bool simulate = false;
  std::optional<PostingRunRecord::HistoryEntry> original;
  PostingSelection selection;
  Result result;
  bool ended = false;
  std::unique_ptr<PostingScopeLock> scope;
  std::unique_ptr<PostingRunRecord> record;
  std::optional<SimulationTransaction> simulation;
  std::optional<TransactionGuard> transaction;
};

PostingUndo::PostingUndo(Database& db, PostingRunHost& host, PostingPipeline::Recording recording)
    : db_(db), host_(host), recording_(std::move(recording)) {}

QString PostingUndo::reasonProblem(const QString& reason) {
  const QString text = reason.simplified();
  static const QRegularExpression word(QStringLiteral("\\w{2,}"), QRegularExpression::UseUnicodePropertiesOption);
  qsizetype words = 0;
  for (auto it = word.globalMatch(text); it.hasNext(); it.next()) ++words;
  if (text.size() >= kMinReasonLength && words >= 2) return {};
  return tr("Informe o motivo do desfazimento, em poucas palavras (pelo menos %1 caracteres e duas palavras).")
      .arg(kMinReasonLength);
}

const char* PostingUndo::outcomeCode(Outcome outcome) {
  switch (outcome) {
    case Outcome::Undone: return PostingRunRecord::kUndone;
    case Outcome::Simulated: return PostingRunRecord::kSimulated;
    case Outcome::NotFound:
    case Outcome::NotUndoable:
    case Outcome::AlreadyUndone:
    case Outcome::ScopeHeld: return PostingRunRecord::kRefused;
    case Outcome::StoppedByClosing:
    case Outcome::LaterPosting:
    case Outcome::EntriesChanged: return PostingRunRecord::kStopped;
    case Outcome::Cancelled: return PostingRunRecord::kCancelled;
  }
  return PostingRunRecord::kFailed;
}

QStringList PostingUndo::removalBlock() {
  return {QStringLiteral("BEGIN"),
          QStringLiteral("  tarvo_ctb.pkg_posting_undo.remove_entries(:codigo_empresa, :id_filial, :data_inicial,"),
          QStringLiteral("    :data_final, :id_origem);"), QStringLiteral("END;")};
}

// A later posting (or one whose outcome is unknown) of an overlapping selection that stands.
QStringList PostingUndo::laterPostingStatement() {
  return {QStringLiteral("select h.id_run, h.started_at, h.db_user, h.data_inicial, h.data_final"),
          QStringLiteral("  from tarvo_ctb.posting_run_history h"),
          QStringLiteral(" where h.kind = 'posting'"),
          QStringLiteral("   and h.outcome in ('posted', 'interrupted')"),
          QStringLiteral("   and h.undone_by_run is null"),
          QStringLiteral("   and h.id_run > :id_run"),
          QStringLiteral("   and (h.codigo_empresa <= 0 or h.codigo_empresa = :codigo_empresa)"),
          QStringLiteral("   and (h.id_filial = 0 or :id_filial = 0 or h.id_filial = :id_filial)"),
          QStringLiteral("   and (h.id_origem = 0 or :id_origem = 0 or h.id_origem = :id_origem)"),
          QStringLiteral("   and h.data_inicial <= :data_final"),
          QStringLiteral("   and :data_inicial <= h.data_final"),
          QStringLiteral(" order by h.id_run")};
}

PostingUndo::Result PostingUndo::run(qint64 runId, const QString& reason, bool simulate) {
  QElapsedTimer timer;
  timer.start();
  Run run;
  run.id = runId;
  run.reason = reason.simplified();
  run.simulate = simulate;
  run.result.undoesRun = runId;
  recordId_ = 0;
  if (!simulate) {
    if (const QString problem = reasonProblem(reason); !problem.isEmpty())
      throw std::invalid_argument(problem.toStdString());
  }
  // The removal and its checks are one transaction of the undo's own.
  if (db_.inTransaction()) throw std::logic_error("an undo commits its own transaction; one is already open");
  try {
    steps(run);
  } catch (const StatementCancelled&) {
    run.simulation.reset();
    run.transaction.reset();
    host_.notify(PostingRunHost::Notice::Information, cancelledText());
    run.result.outcome = Outcome::Cancelled;
    run.result.message = cancelledText();
    run.result.preview.reset();
    run.result.entries.reset();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    run.simulation.reset();
    run.transaction.reset();
    if (run.record) {
      try {
        std::rethrow_exception(error);
      } catch (const SilentAbort&) {
        run.record->finishQuietly(PostingRunRecord::kCancelled, QString());
      } catch (const std::exception& e) {
        const QString technical = QString::fromUtf8(e.what());
        run.record->finishQuietly(PostingRunRecord::kFailed, quietErrorMessage(db_, technical), technical);
      } catch (...) {
        run.record->finishQuietly(PostingRunRecord::kFailed, QString());
      }
    }
    throw;
  }
  Result& r = run.result;
  r.runId = recordId_;
  r.durationMs = timer.elapsed();
  r.workMs = run.record ? run.record->workMs() : r.durationMs;
  if (run.record && !run.ended) {
    if (r.preview) run.record->setTotals(r.preview->totals());
    run.record->finish(outcomeCode(r.outcome), r.entries, std::nullopt, r.message);
  }
  return r;
}

// Ends the undo with a refusal, recorded and told; always true (the run ended).
bool PostingUndo::refuse(Run& run, Outcome outcome, const QString& message) {
  run.result.outcome = outcome;
  run.result.message = message;
  run.result.preview.reset();
  run.result.entries.reset();
  if (run.record) run.record->finish(outcomeCode(outcome), std::nullopt, std::nullopt, message);
  run.ended = true;
  host_.notify(PostingRunHost::Notice::Error, message);
  return true;
}

void PostingUndo::steps(Run& run) {
  run.original = PostingRunRecord::find(db_, run.id);
  if (!run.original) {
    run.result.outcome = Outcome::NotFound;
    run.result.message = tr("O processamento %1 não existe.").arg(run.id);
    run.ended = true;
    host_.notify(PostingRunHost::Notice::Error, run.result.message);
    return;
  }
  run.selection = run.original->selection();
  run.result.selection = run.selection;
  const PostingSelection& s = run.selection;

  // The scope of the run undone, as a posting of it would take it; the refusal is recorded.
  run.scope = std::make_unique<PostingScopeLock>(db_);
  run.record =
      std::make_unique<PostingRunRecord>(db_, PostingRunRecord::Kind::Undo, recording_.program, recording_.workstation);
  const QString refusal = run.scope->acquire(s.companyCode, s.startDate.value_or(QDate()), s.endDate.value_or(QDate()),
                                             recording_.workstation);
  run.record->startUndo(run.id, run.reason, s);
  recordId_ = run.record->id();
  if (!refusal.isEmpty() && refuse(run, Outcome::ScopeHeld, refusal)) return;
  if (checkRun(run) || checkClosing(run) || checkLaterPosting(run)) return;
  QString differ;
  {
    LongStatement statement(host_, db_, checkingEntries());
    differ = entriesDiffer(run, PostingPreview(db_, s, PostingPreview::Detail::Totals).totals());
  }
  if (!differ.isEmpty() && refuse(run, Outcome::EntriesChanged, differ)) return;
  remove(run);
}

bool PostingUndo::checkRun(Run& run) {
  const PostingRunRecord::HistoryEntry& o = *run.original;
  if (o.kind != QLatin1String("posting") || o.outcome != QLatin1String(PostingRunRecord::kPosted)) {
    const QString kind = o.kind == QLatin1String("simulation") ? tr("uma simulação")
                         : o.kind == QLatin1String("undo")     ? tr("um desfazimento")
                                                               : tr("um processamento");
    return refuse(run, Outcome::NotUndoable,
                  tr("O processamento %1 não pode ser desfeito: é %2 com resultado \"%3\", não um processamento "
                     "gravado.")
                      .arg(QString::number(o.runId), kind, PostingOutcomeTable::label(o.outcome)));
  }
  if (o.undoneByRun > 0)
    return refuse(
        run, Outcome::AlreadyUndone,
        tr("O processamento %1 já foi desfeito em %2 por %3 (desfazimento %4).")
            .arg(QString::number(o.runId), dateTimeText(o.undoneAt), o.undoneBy, QString::number(o.undoneByRun)));
  return false;
}

bool PostingUndo::checkClosing(Run& run) {
  const PostingSelection& s = run.selection;
  QString identificador;
  bool closed;
  {
    LongStatement statement(host_, db_, checkingClosing());
    closed =
        PrePostingChecks(db_).VerificaEncerramentoExercicio(s.companyCode, *s.startDate, *s.endDate, &identificador);
  }
  if (!closed) return false;
  return refuse(run, Outcome::StoppedByClosing,
                tr("Existe um encerramento do exercício %1 no período do processamento %2; nada foi removido.")
                    .arg(identificador, QString::number(run.id)));
}

bool PostingUndo::checkLaterPosting(Run& run) {
  const PostingSelection& s = run.selection;
  LongStatement statement(host_, db_, checkingLater());
  Query q(db_);
  q.setSql(laterPostingStatement());
  q.setInteger(QStringLiteral("id_run"), run.id);
  q.setFloat(QStringLiteral("codigo_empresa"), s.companyCode);
  q.setFloat(QStringLiteral("id_filial"), s.branchKey);
  q.setFloat(QStringLiteral("id_origem"), s.origin);
  q.setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q.setDate(QStringLiteral("data_final"), s.endDate.value_or(QDate()));
  q.open();
  if (q.eof()) return false;
  const QString later = QString::number(q.field(QStringLiteral("id_run")).asInteger());
  return refuse(run, Outcome::LaterPosting,
                tr("O processamento %1, de %2 a %3, iniciado em %4 por %5, é posterior e sobrepõe a seleção do "
                   "processamento %6: desfazê-lo removeria também os lançamentos do %1. Desfaça primeiro o "
                   "processamento %1; nada foi removido.")
                    .arg(later, ShortDateFormat::format(q.field(QStringLiteral("data_inicial")).asDate()),
                         ShortDateFormat::format(q.field(QStringLiteral("data_final")).asDate()),
                         dateTimeText(q.field(QStringLiteral("started_at")).asDateTime()),
                         q.field(QStringLiteral("db_user")).asString(), QString::number(run.id)));
}

// What stands now against what the run recorded after its commit: any difference means that
// someone re-posted or edited the entries since, and removing them would remove their work.
// Empty when they match.
QString PostingUndo::entriesDiffer(const Run& run, const EntryTotals& now) const {
  const PostingRunRecord::HistoryEntry& o = *run.original;
  if (!o.entries || !o.debit || !o.credit || !o.unbalanced)
    return tr("O processamento %1 não registrou os totais dos seus lançamentos: não há como conferir o que "
              "seria removido; nada foi removido.")
        .arg(run.id);
  QStringList differences;
  if (*o.entries != now.lines)
    differences
        << tr("partidas: %1 agora, %2 registradas").arg(UserLocale::count(now.lines), UserLocale::count(*o.entries));
  if (EntryTotals::cents(*o.debit) != now.debitCents)
    differences
        << tr("débito: %1 agora, %2 registrado").arg(UserLocale::amount(now.debit()), UserLocale::amount(*o.debit));
  if (EntryTotals::cents(*o.credit) != now.creditCents)
    differences
        << tr("crédito: %1 agora, %2 registrado").arg(UserLocale::amount(now.credit()), UserLocale::amount(*o.credit));
  if (*o.unbalanced != now.unbalanced)
    differences << tr("desbalanceados: %1 agora, %2 registrados")
                       .arg(UserLocale::count(now.unbalanced), UserLocale::count(*o.unbalanced));
  if (differences.isEmpty()) return {};
  return tr("Os lançamentos da seleção do processamento %1 não conferem com o que ele registrou (%2): foram "
            "processados de novo ou alterados depois dele; nada foi removido.")
      .arg(QString::number(run.id), differences.join(QStringLiteral("; ")));
}

// Inside one transaction: the totals read again (nothing changed since the check), the
// removal, nothing of the selection left, then the commit. A simulation reads every detail of
// what it would remove and undoes it all.
void PostingUndo::remove(Run& run) {
  const PostingSelection& s = run.selection;
  if (run.simulate)
    run.simulation.emplace(db_);
  else
    run.transaction.emplace(db_);
  std::shared_ptr<const PostingPreview> removed;
  {
    LongStatement statement(host_, db_, checkingEntries());
    removed = std::make_shared<const PostingPreview>(
        db_, s, run.simulate ? PostingPreview::Detail::Full : PostingPreview::Detail::Totals);
  }
  // Undone before the refusal is recorded: the record is written outside the transaction.
  if (const QString differ = entriesDiffer(run, removed->totals()); !differ.isEmpty()) {
    run.simulation.reset();
    run.transaction.reset();
    refuse(run, Outcome::EntriesChanged, differ);
    return;
  }
  {
    LongStatement statement(host_, db_, removingEntries());
    Query q(db_);
    q.setSql(removalBlock());
    bindSelection(q, s);
    q.execute();
  }
  if (const qint64 left = remaining(run); left != 0)
    throw std::runtime_error(tr("A remoção deixou %1 partida(s) da seleção do processamento %2; nada foi removido.")
                                 .arg(QString::number(left), QString::number(run.id))
                                 .toStdString());
  run.result.preview = removed;
  run.result.entries = removed->totals().lines;
  if (run.simulate) {
    run.simulation->undo();
    run.simulation.reset();
    run.result.outcome = Outcome::Simulated;
    return;
  }
  {
    BusyScope busy(host_);
    run.transaction->commit();
  }
  run.transaction.reset();
  run.result.outcome = Outcome::Undone;
  host_.notify(PostingRunHost::Notice::Information,
               tr("Processamento %1 desfeito: %2 partida(s) removida(s).")
                   .arg(QString::number(run.id), UserLocale::count(*run.result.entries)));
}

qint64 PostingUndo::remaining(Run& run) {
  LongStatement statement(host_, db_, checkingRemoval());
  return PostingRunRecord::countEntries(db_, run.selection);
}

}
