#pragma once
#include "FindingsViewer.h"
#include "PostingRunHost.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tarvo {
class Database;
class PostingPreview;
}

namespace tarvo::test {

// The posting pipeline's host without any widget, for tests and benchmarks: a user who answers
// every question as told, optionally takes their time over each one, and whose findings viewer
// reads the inconsistency table as the window's does (every row, every description) without
// showing anything. What the pipeline asked and showed is kept for the test to read.
class FakePostingHost : public PostingRunHost {
public:
  explicit FakePostingHost(Database& db);

  // The user's answers.
  bool confirmPosting = true;  // "Confirma o Processamento..."
  bool viewFindings = false;   // "... deseja visualizá-las ?"
  int waitMs = 0;              // every question, notice and showing of the viewer lasts this long
  bool readsFindings = true;   // the viewer reads every finding when reloaded, as the window's does
  // The structure re-validation; by default it throws (a test whose chart must stay valid).
  std::function<void(double companyCode)> revalidate;
  // Called while a viewer is shown: a simulation's work is still in its transaction then.
  std::function<void()> whileViewerShown;

  // What the pipeline did through the host, in order.
  QStringList notices;    // every notice's text
  QStringList questions;  // every question's text
  int validations = 0;
  int viewersShown = 0;
  int viewerRows = -1;                                 // rows of the last viewer reloaded
  std::shared_ptr<const PostingPreview> previewShown;  // the preview the last shown viewer had
  int waits() const { return notices.size() + questions.size() + viewersShown; }

  void notify(Notice kind, const QString& text) override;
  bool confirm(const QString& text) override;
  void focus(Field) override {}
  void validateChartStructure(double companyCode) override;
  std::unique_ptr<FindingsViewer> createFindingsViewer() override;
  void setBusy(bool) override {}

private:
  class Viewer;
  void take() const;

  Database& db_;
};

}
