#pragma once
#include <QCoreApplication>
#include "FindingsViewer.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tarvo {

class Database;
class Query;
class TerminalProgress;

// The findings viewer of tarvo-post: reading the inconsistency table writes the files the
// command was asked for (the report as PDF, the rows as CSV), whether or not the run then
// "shows" them, so that the files always hold the findings of this run. Showing prints a
// line with the count.
class TerminalFindingsViewer : public FindingsViewer {
  Q_DECLARE_TR_FUNCTIONS(TerminalFindingsViewer)

public:
  // exportErrors collects the files that could not be written (outlives the viewer).
  TerminalFindingsViewer(Database& db, TerminalProgress& progress, QString pdfPath, QString csvPath,
                         QStringList& exportErrors);
  ~TerminalFindingsViewer() override;

  void reload(const QString& empresaContabil, const QString& periodoContabil) override;
  int rowCount() const override;
  void show() override;

private:
  Database& db_;
  TerminalProgress& progress_;
  QString pdfPath_, csvPath_;
  QStringList& exportErrors_;
  std::unique_ptr<Query> findings_;
};

}
