#include "PostingOutcomeTable.h"

#include "UserLocale.h"

#include <csignal>
#include <iterator>

namespace tarvo {

namespace {

using Outcome = PostingPipeline::Outcome;
using Row = PostingOutcomeTable::Row;
using Source = PostingOutcomeTable::Source;
using Said = PostingOutcomeTable::Said;

// tarvo-post's exit codes; a cancel by a signal exits 128 + its number, as a shell reports it.
enum : int { kDone = 0, kFailed = 1, kRefused = 2, kStopped = 3 };
constexpr int bySignal(int signal) { return 128 + signal; }

const char* const kPosted = QT_TRANSLATE_NOOP("PostingOutcomeTable", "processado");
const char* const kSimulated = QT_TRANSLATE_NOOP("PostingOutcomeTable", "simulado");
const char* const kStoppedLabel = QT_TRANSLATE_NOOP("PostingOutcomeTable", "interrompido por inconsistências");
const char* const kCancelled = QT_TRANSLATE_NOOP("PostingOutcomeTable", "cancelado");
const char* const kRefusedLabel = QT_TRANSLATE_NOOP("PostingOutcomeTable", "recusado");

const Row kRows[] = {
    {Source::Run, Outcome::Posted, 0, "posted", kDone, kFailed, kPosted, Said::Nothing},
    {Source::Run, Outcome::Simulated, 0, "simulated", kDone, kFailed, kSimulated, Said::Nothing},
    {Source::Run, Outcome::StoppedByStructure, 0, "stopped", kStopped, kFailed, kStoppedLabel, Said::RunMessage},
    {Source::Run, Outcome::StoppedByClosing, 0, "stopped", kStopped, kFailed, kStoppedLabel, Said::RunMessage},
    // Rolled back: no file of this run can be expected.
    {Source::Run, Outcome::RefusedUnbalanced, 0, "unbalanced", kStopped, kStopped,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "não processado: lançamentos desbalanceados na prévia"),
     Said::UnbalancedCount},
    {Source::Run, Outcome::RefusedEcdErrors, 0, "ecd_errors", kStopped, kStopped,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "não processado: erros na pré-validação ECD"), Said::RunMessage},
    {Source::Run, Outcome::Cancelled, SIGINT, "cancelled", bySignal(SIGINT), bySignal(SIGINT), kCancelled,
     Said::CancelNotice},
    {Source::Run, Outcome::Cancelled, SIGTERM, "cancelled", bySignal(SIGTERM), bySignal(SIGTERM), kCancelled,
     Said::CancelNotice},
    {Source::Run, Outcome::Cancelled, SIGHUP, "cancelled", bySignal(SIGHUP), bySignal(SIGHUP), kCancelled,
     Said::CancelNotice},
    // A cancel no signal asked for: the server's.
    {Source::Run, Outcome::Cancelled, 0, "cancelled", kFailed, kFailed, kCancelled, Said::CancelNotice},
    {Source::Run, Outcome::ScopeHeld, 0, "refused", kRefused, kRefused, kRefusedLabel, Said::RunMessage},
    // The command answers the confirmation and checks the selection and the period first:
    // these come only from a run that refused what it was given.
    {Source::Run, Outcome::Declined, 0, "cancelled", kRefused, kRefused, kCancelled, Said::HostNotices},
    {Source::Run, Outcome::BranchNotLoaded, 0, "refused", kRefused, kRefused, kRefusedLabel, Said::HostNotices},
    {Source::Run, Outcome::InvalidPeriod, 0, "refused", kRefused, kRefused, kRefusedLabel, Said::HostNotices},
    {Source::Command, Outcome::BranchNotLoaded, 0, "refused", kRefused, kRefused, kRefusedLabel, Said::RunMessage},
    {Source::Command, Outcome::BranchNotLoaded, 0, "failed", kFailed, kFailed,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "falhou"), Said::RunMessage},
    // An undo (the pipeline's outcome unused): its refusals exit 2 (nothing could be checked
    // or the run is not one to undo), its stops 3 (a check of the entries' period or scope).
    {Source::Undo, Outcome::Posted, 0, "undone", kDone, kDone, QT_TRANSLATE_NOOP("PostingOutcomeTable", "desfeito"),
     Said::Nothing},
    {Source::Undo, Outcome::Simulated, 0, "simulated", kDone, kDone, kSimulated, Said::Nothing},
    {Source::Undo, Outcome::BranchNotLoaded, 0, "not_found", kRefused, kRefused,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "recusado: processamento inexistente"), Said::RunMessage},
    {Source::Undo, Outcome::BranchNotLoaded, 0, "not_undoable", kRefused, kRefused,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "recusado: não é um processamento gravado"), Said::RunMessage},
    {Source::Undo, Outcome::BranchNotLoaded, 0, "already_undone", kRefused, kRefused,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "recusado: já desfeito"), Said::RunMessage},
    {Source::Undo, Outcome::ScopeHeld, 0, "refused", kRefused, kRefused, kRefusedLabel, Said::RunMessage},
    {Source::Undo, Outcome::StoppedByClosing, 0, "closed_period", kStopped, kStopped,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "interrompido: encerramento do exercício no período"), Said::RunMessage},
    {Source::Undo, Outcome::BranchNotLoaded, 0, "later_posting", kStopped, kStopped,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "interrompido: processamento posterior sobreposto"), Said::RunMessage},
    {Source::Undo, Outcome::BranchNotLoaded, 0, "entries_changed", kStopped, kStopped,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "interrompido: lançamentos alterados desde o processamento"),
     Said::RunMessage},
    {Source::Undo, Outcome::Cancelled, SIGINT, "cancelled", bySignal(SIGINT), bySignal(SIGINT), kCancelled,
     Said::RunMessage},
    {Source::Undo, Outcome::Cancelled, SIGTERM, "cancelled", bySignal(SIGTERM), bySignal(SIGTERM), kCancelled,
     Said::RunMessage},
    {Source::Undo, Outcome::Cancelled, SIGHUP, "cancelled", bySignal(SIGHUP), bySignal(SIGHUP), kCancelled,
     Said::RunMessage},
    {Source::Undo, Outcome::Cancelled, 0, "cancelled", kFailed, kFailed, kCancelled, Said::RunMessage},
    {Source::Record, Outcome::BranchNotLoaded, 0, "running", kFailed, kFailed,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "em andamento"), Said::Nothing},
    {Source::Record, Outcome::BranchNotLoaded, 0, "interrupted", kFailed, kFailed,
     QT_TRANSLATE_NOOP("PostingOutcomeTable", "interrompido (sessão encerrada)"), Said::Nothing},
};

const Row& commandRow(const char* name) {
  for (const Row& row : kRows)
    if (row.source == Source::Command && qstrcmp(row.name, name) == 0) return row;
  Q_UNREACHABLE();
  return kRows[0];
}

}  // namespace

const PostingOutcomeTable::Row& PostingOutcomeTable::ofRun(PostingPipeline::Outcome outcome, int signal) {
  const Row* any = nullptr;
  for (const Row& row : kRows) {
    if (row.source != Source::Run || row.run != outcome) continue;
    if (row.signal == signal) return row;
    if (!any && row.signal == 0) any = &row;
  }
  return any ? *any : failed();
}

const PostingOutcomeTable::Row& PostingOutcomeTable::ofUndo(PostingUndo::Outcome outcome, int signal) {
  using U = PostingUndo::Outcome;
  const char* name = "cancelled";
  switch (outcome) {
    case U::Undone: name = "undone"; break;
    case U::Simulated: name = "simulated"; break;
    case U::NotFound: name = "not_found"; break;
    case U::NotUndoable: name = "not_undoable"; break;
    case U::AlreadyUndone: name = "already_undone"; break;
    case U::ScopeHeld: name = "refused"; break;
    case U::StoppedByClosing: name = "closed_period"; break;
    case U::LaterPosting: name = "later_posting"; break;
    case U::EntriesChanged: name = "entries_changed"; break;
    case U::Cancelled: name = "cancelled"; break;
  }
  const Row* any = nullptr;
  for (const Row& row : kRows) {
    if (row.source != Source::Undo || qstrcmp(row.name, name) != 0) continue;
    if (row.signal == signal) return row;
    if (!any && row.signal == 0) any = &row;
  }
  return any ? *any : failed();
}

const PostingOutcomeTable::Row& PostingOutcomeTable::refused() { return commandRow("refused"); }

const PostingOutcomeTable::Row& PostingOutcomeTable::failed() { return commandRow("failed"); }

QString PostingOutcomeTable::label(const QString& name) {
  for (const Row& row : kRows)
    if (name == QLatin1String(row.name)) return tr(row.label);
  return name;
}

QString PostingOutcomeTable::unbalancedMessage(qint64 unbalanced) {
  return tr("A prévia do movimento tem %1 lançamento(s) desbalanceado(s); nada foi processado.")
      .arg(UserLocale::count(unbalanced));
}

}
