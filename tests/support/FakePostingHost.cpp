#include "FakePostingHost.h"

#include "FindingsTable.h"
#include "PostingPipeline.h"
#include "Query.h"

#include <QThread>
#include <stdexcept>

namespace tarvo::test {

// Reads what the window's viewer reads, to the last description, and shows nothing.
class FakePostingHost::Viewer : public FindingsViewer {
public:
  Viewer(FakePostingHost& host, Database& db) : host_(host), q_(db) { q_.setSql(FindingsTable::statementLines()); }
  void reload(const QString&, const QString&) override {
    if (!host_.readsFindings) return;
    q_.close();
    q_.open();
    for (q_.first(); !q_.eof(); q_.next()) (void)q_.field(QStringLiteral("descricao")).asString();
    host_.viewerRows = q_.recordCount();
  }
  int rowCount() const override { return q_.isOpen() ? q_.recordCount() : 0; }
  void setPreview(std::shared_ptr<const PostingPreview> preview) override { preview_ = std::move(preview); }
  void show() override {
    ++host_.viewersShown;
    host_.previewShown = preview_;
    if (host_.whileViewerShown) host_.whileViewerShown();
    host_.take();
  }

private:
  FakePostingHost& host_;
  Query q_;
  std::shared_ptr<const PostingPreview> preview_;
};

FakePostingHost::FakePostingHost(Database& db) : db_(db) {}

void FakePostingHost::take() const {
  if (waitMs > 0) QThread::msleep(waitMs);
}

void FakePostingHost::notify(Notice, const QString& text) {
  notices << text;
  take();
}

bool FakePostingHost::confirm(const QString& text) {
  questions << text;
  take();
  return text.startsWith(QStringLiteral("Confirma")) ? confirmPosting : viewFindings;
}

void FakePostingHost::validateChartStructure(double companyCode) {
  ++validations;
  if (!revalidate) throw std::runtime_error("the chart of accounts was expected to be valid");
  revalidate(companyCode);
}

std::unique_ptr<FindingsViewer> FakePostingHost::createFindingsViewer() { return std::make_unique<Viewer>(*this, db_); }

}
