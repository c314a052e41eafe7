#pragma once
#include <QCoreApplication>
#include "PostingRunHost.h"

#include <QStringList>

namespace tarvo {

class Database;
class TerminalProgress;
class TerminationSignals;

// tarvo-post's side of a posting run: the questions are answered as a scheduler's run means them
// (yes: the invocation is the confirmation, and findings are "viewed" by writing the files
// asked for), the structure re-validation runs here with its progress on the terminal, and
// notices go to stderr.
class TerminalPostingHost : public PostingRunHost {
  Q_DECLARE_TR_FUNCTIONS(TerminalPostingHost)

public:
  struct Files {
    QString pdf, csv;
  };
  TerminalPostingHost(Database& db, TerminalProgress& progress, Files files);

  void notify(Notice kind, const QString& text) override;
  bool confirm(const QString& text) override;
  void focus(Field) override {}
  void validateChartStructure(double companyCode) override;
  std::unique_ptr<FindingsViewer> createFindingsViewer() override;
  void setBusy(bool) override {}
  // With signals watched, the long statements wait on them and the re-validation stops
  // between roots once one came.
  void watch(TerminationSignals& watched) { signals_ = &watched; }
  // On: each long statement says on the progress what it does (a guarded posting's steps).
  void tellSteps(bool on) { tellSteps_ = on; }
  std::unique_ptr<StatementWait> statementWait(const QString& activity) override;
  // After the commit a signal has nothing left to cancel: the totals are read to the end (a
  // second signal still ends the process at once).
  std::unique_ptr<StatementWait> committedWait(const QString& activity) override;
  // The signal that came, by name; empty when none did.
  QString cancelledBy() const override;

  // Error notices the run gave (its refusals and stops), in order.
  const QStringList& errors() const { return errors_; }
  // Notices that reached stderr (the errors always, the others with the progress).
  const QStringList& told() const { return told_; }
  // Files that could not be written.
  const QStringList& exportErrors() const { return exportErrors_; }

private:
  Database& db_;
  TerminalProgress& progress_;
  Files files_;
  QStringList errors_, told_, exportErrors_;
  TerminationSignals* signals_ = nullptr;
  bool tellSteps_ = false;
};

}
