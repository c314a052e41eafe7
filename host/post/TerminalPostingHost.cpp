#include "TerminalPostingHost.h"

#include "ChartStructureRevalidation.h"
#include "StatementCancelled.h"
#include "TerminalFindingsViewer.h"
#include "TerminalProgress.h"
#include "TerminationSignals.h"

namespace tarvo {

TerminalPostingHost::TerminalPostingHost(Database& db, TerminalProgress& progress, Files files)
    : db_(db), progress_(progress), files_(std::move(files)) {}

void TerminalPostingHost::notify(Notice kind, const QString& text) {
  if (kind == Notice::Error) {
    errors_ << text;
    progress_.error(text);
  } else {
    progress_.line(text);
  }
  if (kind == Notice::Error || progress_.shown()) told_ << text;
}

bool TerminalPostingHost::confirm(const QString& text) {
  progress_.line(text + tr(" Sim"));
  return true;
}

void TerminalPostingHost::validateChartStructure(double companyCode) {
  progress_.step(tr("Validando a estrutura do plano de contas..."));
  ChartStructureRevalidation::Observer observer;
  // Each root is committed by itself: a signal stops the re-validation between two.
  observer.stopRequested = [this] { return signals_ && signals_->received(); };
  observer.rootFailed = [this](const ChartStructureRevalidation::Root&, const QString& message) {
    progress_.line(message);
  };
  observer.rootDone = [this](int done, int total, const ChartStructureRevalidation::Root& root) {
    progress_.advance(done, total, root.classification);
  };
  if (ChartStructureRevalidation(db_).run(companyCode, observer).stopped) {
    signals_->announce(progress_);
    throw StatementCancelled();
  }
  progress_.line(ChartStructureRevalidation::completedMessage());
}

std::unique_ptr<StatementWait> TerminalPostingHost::statementWait(const QString& activity) {
  if (tellSteps_ && !activity.isEmpty()) progress_.step(activity);
  return signals_ ? signals_->statementWait(progress_) : nullptr;
}

std::unique_ptr<StatementWait> TerminalPostingHost::committedWait(const QString& activity) {
  if (tellSteps_ && !activity.isEmpty()) progress_.step(activity);
  return nullptr;
}

QString TerminalPostingHost::cancelledBy() const {
  return signals_ && signals_->received() ? TerminationSignals::name(signals_->received()) : QString();
}

std::unique_ptr<FindingsViewer> TerminalPostingHost::createFindingsViewer() {
  return std::make_unique<TerminalFindingsViewer>(db_, progress_, files_.pdf, files_.csv, exportErrors_);
}

}
