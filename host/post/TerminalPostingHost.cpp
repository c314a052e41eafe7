#include "TerminalPostingHost.h"

#include "ChartStructureRevalidation.h"
#include "TerminalFindingsViewer.h"
#include "TerminalProgress.h"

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
  ChartStructureRevalidation::Observer observer;
  observer.rootFailed = [this](const ChartStructureRevalidation::Root&, const QString& message) {
    progress_.line(message);
  };
  observer.rootDone = [this](int done, int total, const ChartStructureRevalidation::Root& root) {
    progress_.advance(done, total, root.classification);
  };
  ChartStructureRevalidation(db_).run(companyCode, observer);
  progress_.line(ChartStructureRevalidation::completedMessage());
}

std::unique_ptr<FindingsViewer> TerminalPostingHost::createFindingsViewer() {
  return std::make_unique<TerminalFindingsViewer>(db_, progress_, files_.pdf, files_.csv, exportErrors_);
}

}
