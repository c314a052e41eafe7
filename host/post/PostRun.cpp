#include "PostRun.h"

#include "Database.h"
#include "PostingPreview.h"
#include "PostingSelectionService.h"
#include "PreviewCsvExport.h"
#include "StatementWait.h"
#include "TDataModule_Library.h"
#include "TerminalPostingHost.h"
#include "TerminalProgress.h"
#include "TerminationSignals.h"

#include <stdexcept>

namespace tarvo {

namespace {

const char* const kProgram = "tarvo-post";

// What a guarded posting committed, every detail, read under the signals' wait. The posting
// stands whatever happens here: a failure only leaves the file unwritten.
std::shared_ptr<const PostingPreview> committedPreview(Database& db, const PostingSelection& selection,
                                                       TerminationSignals& termination, TerminalProgress& progress,
                                                       QStringList& errors) {
  try {
    progress.step(PostRun::tr("Lendo a prévia do movimento gravado..."));
    const std::unique_ptr<StatementWait> wait = termination.statementWait(progress);
    StatementWaitScope scope(db, wait.get());
    return std::make_shared<const PostingPreview>(db, selection);
  } catch (const std::exception& e) {
    errors << QString::fromUtf8(e.what()).trimmed();
    return nullptr;
  }
}

}  // namespace

PostRun::PostRun(const PostCommandOptions& options, TDataModule_Library& module, TerminalProgress& progress)
    : o_(options), module_(module), progress_(progress) {}

// A guarded posting is one posting: the guard reads the unbalanced entries inside its
// transaction, before the commit.
PostingPipeline::Flags PostRun::flags() const {
  if (o_.simulate) return PostingPipeline::simulation();
  PostingPipeline::Flags f = PostingPipeline::posting();
  f.refuseUnbalanced = o_.refuseUnbalanced;
  f.refuseEcdErrors = o_.refuseEcdErrors;
  return f;
}

PostOutcome PostRun::run() {
  Database& db = module_.Database1;
  const PostingSelectionService::Checked checked =
      PostingSelectionService(db).check({o_.company, o_.branchKey, o_.origin, o_.start, o_.end});
  if (!checked.selection) {
    outcome_.row = &PostingOutcomeTable::refused();
    outcome_.message = checked.refusal;
    return outcome_;
  }
  const PostingSelection& selection = *checked.selection;
  outcome_.branchKey = selection.branchKey;
  module_.SetEmpresa(o_.company);  // the session on the chosen company, as the ERP sets it

  TerminalPostingHost host(db, progress_, {o_.findingsPdf, o_.findingsCsv});
  host.tellSteps(o_.refuseUnbalanced || o_.refuseEcdErrors);
  TerminationSignals termination;  // from here on SIGINT/SIGTERM/SIGHUP cancel the run
  host.watch(termination);
  drive(selection, host);
  const QStringList previewErrors = writePreview(selection, termination);
  progress_.finish();
  conclude(host, previewErrors, termination.received());
  return outcome_;
}

void PostRun::drive(const PostingSelection& selection, TerminalPostingHost& host) {
  double pendingFindings = 0;  // a new process has no finding pending from an earlier run
  PostingPipeline pipeline(
      module_.Database1, host, pendingFindings,
      PostingPipeline::Recording{QString::fromLatin1(kProgram), PostingPipeline::localWorkstation()});
  if (o_.simulate)
    progress_.step(tr("Simulando a contabilização de %1...").arg(selection.companyText));
  else if (o_.refuseEcdErrors)
    progress_.step(tr("Processando a contabilização de %1 (gravada só se a pré-validação ECD não encontrar erros)...")
                       .arg(selection.companyText));
  else if (o_.refuseUnbalanced)
    progress_.step(tr("Processando a contabilização de %1 (gravada só se nenhum lançamento ficar desbalanceado)...")
                       .arg(selection.companyText));
  else
    progress_.step(tr("Processando a contabilização de %1...").arg(selection.companyText));
  try {
    outcome_.result = pipeline.run(selection, flags());
  } catch (...) {
    // A failed run was recorded all the same: its id goes with the failure.
    outcome_.runId = pipeline.runId();
    throw;
  }
  outcome_.runId = outcome_.result->runId;
}

// The preview file: a simulation's preview, or what a guarded posting committed. A refused
// posting committed nothing, so there is nothing to write.
QStringList PostRun::writePreview(const PostingSelection& selection, TerminationSignals& termination) {
  const PostingPipeline::Result& r = *outcome_.result;
  QStringList errors;
  if (r.outcome == PostingPipeline::Outcome::Simulated) outcome_.preview = r.preview;
  if (o_.previewCsv.isEmpty()) return errors;
  if (r.outcome == PostingPipeline::Outcome::Posted)
    outcome_.preview = committedPreview(module_.Database1, selection, termination, progress_, errors);
  else if (r.outcome == PostingPipeline::Outcome::RefusedUnbalanced ||
           r.outcome == PostingPipeline::Outcome::RefusedEcdErrors)
    errors << tr("A prévia do movimento não foi gravada em %1: nada foi processado.").arg(o_.previewCsv);
  if (!outcome_.preview) return errors;
  try {
    PreviewCsvExport::write(*outcome_.preview, o_.previewCsv);
  } catch (const std::runtime_error& e) {
    errors << QString::fromUtf8(e.what());
  }
  return errors;
}

void PostRun::conclude(const TerminalPostingHost& host, const QStringList& previewErrors, int signal) {
  const PostingPipeline::Result& r = *outcome_.result;
  outcome_.row = &PostingOutcomeTable::ofRun(r.outcome, signal);
  outcome_.message = said(host);
  if (signal && r.outcome != PostingPipeline::Outcome::Cancelled) outcome_.lateSignal = signal;
  outcome_.fileErrors = host.exportErrors() + previewErrors;
  outcome_.told = host.told();
}

QString PostRun::said(const TerminalPostingHost& host) const {
  const PostingPipeline::Result& r = *outcome_.result;
  switch (outcome_.row->said) {
    case PostingOutcomeTable::Said::Nothing: break;
    case PostingOutcomeTable::Said::RunMessage: return r.message;
    case PostingOutcomeTable::Said::HostNotices: return host.errors().join(u'\n');
    case PostingOutcomeTable::Said::CancelNotice: return PostingPipeline::cancelledMessage(r.cancelledBy, o_.simulate);
    case PostingOutcomeTable::Said::UnbalancedCount:
      return PostingOutcomeTable::unbalancedMessage(r.preview ? r.preview->totals().unbalanced : 0);
  }
  return {};
}

}
