#include "TerminalFindingsViewer.h"

#include "FindingsCsvExport.h"
#include "FindingsTable.h"
#include "InconsistencyReport.h"
#include "Query.h"
#include "TerminalProgress.h"

#include <stdexcept>

namespace tarvo {

TerminalFindingsViewer::TerminalFindingsViewer(Database& db, TerminalProgress& progress, QString pdfPath,
                                               QString csvPath, QStringList& exportErrors)
    : db_(db),
      progress_(progress),
      pdfPath_(std::move(pdfPath)),
      csvPath_(std::move(csvPath)),
      exportErrors_(exportErrors) {}

TerminalFindingsViewer::~TerminalFindingsViewer() = default;

void TerminalFindingsViewer::reload(const QString& empresaContabil, const QString& periodoContabil) {
  findings_ = std::make_unique<Query>(db_);
  findings_->setSql(FindingsTable::statementLines());
  findings_->open();
  // A file that cannot be written must not undo a run that has already committed: the
  // failure is kept for the command's exit code.
  if (!csvPath_.isEmpty()) {
    try {
      FindingsCsvExport::write(*findings_, csvPath_);
      progress_.line(tr("Inconsistências gravadas em CSV: %1").arg(csvPath_));
    } catch (const std::runtime_error& e) {
      exportErrors_ << QString::fromUtf8(e.what());
    }
  }
  if (!pdfPath_.isEmpty()) {
    try {
      InconsistencyReport::writePdf(pdfPath_, empresaContabil, periodoContabil, *findings_);
      progress_.line(tr("Relatório de inconsistências gravado em PDF: %1").arg(pdfPath_));
    } catch (const std::runtime_error& e) {
      exportErrors_ << QString::fromUtf8(e.what());
    }
  }
}

int TerminalFindingsViewer::rowCount() const { return findings_ ? findings_->recordCount() : 0; }

void TerminalFindingsViewer::show() { progress_.line(tr("%1 inconsistência(s) encontrada(s).").arg(rowCount())); }

}
