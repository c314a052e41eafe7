#include "TerminalPostingHost.h"

#include "ChartStructureRevalidation.h"
#include "StatementCancelled.h"
#include "TerminalFindingsViewer.h"
#include "TerminalProgress.h"
#include "TerminationSignals.h"

namespace tarvo {

TerminalPostingHost::TerminalPostingHost(Database& db, TerminalProgress& progress, PostingSelection selection,
                                         Files files)
    : db_(db), progress_(progress), selection_(std::move(selection)), files_(std::move(files)) {}

void TerminalPostingHost::notify(Notice kind, const QString& text) {
  if (kind == Notice::Error) errors_ << text;
  progress_.line(text);
}

bool TerminalPostingHost::confirm(const QString& text) {
  progress_.line(text + QStringLiteral(" Sim"));
  return true;
}

void TerminalPostingHost::validateChartStructure(double companyCode) {
  progress_.step(QStringLiteral("Validando a estrutura do plano de contas..."));
  ChartStructureRevalidation(db_).run(
      companyCode, [this](int done, int total, const ChartStructureRevalidation::Root& root, const QString& error) {
        if (!error.isEmpty()) progress_.line(error);
        progress_.advance(done, total, root.classification);
        if (signals_ && signals_->received()) {
          signals_->announce(progress_);
          throw StatementCancelled();  // each root is committed by itself: stop between two
        }
      });
  progress_.line(ChartStructureRevalidation::completedMessage());
}

std::unique_ptr<StatementWait> TerminalPostingHost::statementWait(const QString&) {
  return signals_ ? signals_->statementWait(progress_) : nullptr;
}

std::unique_ptr<FindingsViewer> TerminalPostingHost::createFindingsViewer() {
  return std::make_unique<TerminalFindingsViewer>(db_, progress_, files_.pdf, files_.csv, exportErrors_);
}

}
