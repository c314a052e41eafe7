#include "RecordedPostingRun.h"

#include "FindingsViewer.h"
#include "PostingRunHost.h"
#include "PostingRunRecord.h"
#include "PostingScopeLock.h"
#include "SilentAbort.h"

#include <QSysInfo>
#include <functional>
#include <stdexcept>

namespace tarvo {

namespace {

// Counts the generated journal entries when the simulation shows its findings: that is the
// last moment before its rollback undoes them.
class CountingViewer : public FindingsViewer {
public:
  CountingViewer(std::unique_ptr<FindingsViewer> inner, std::function<void()> beforeShow)
      : inner_(std::move(inner)), beforeShow_(std::move(beforeShow)) {}
  void reload(const QString& empresa, const QString& periodo) override { inner_->reload(empresa, periodo); }
  int rowCount() const override { return inner_->rowCount(); }
  void show() override {
    beforeShow_();
    inner_->show();
  }

private:
  std::unique_ptr<FindingsViewer> inner_;
  std::function<void()> beforeShow_;
};

class CountingHost : public PostingRunHost {
public:
  CountingHost(PostingRunHost& inner, std::function<void()> beforeShow)
      : inner_(inner), beforeShow_(std::move(beforeShow)) {}
  PostingSelection selection() override { return inner_.selection(); }
  bool branchListLoaded() override { return inner_.branchListLoaded(); }
  void notify(Notice kind, const QString& text) override { inner_.notify(kind, text); }
  bool confirm(const QString& text) override { return inner_.confirm(text); }
  void focus(Field field) override { inner_.focus(field); }
  void validateChartStructure(double companyCode) override { inner_.validateChartStructure(companyCode); }
  std::unique_ptr<FindingsViewer> createFindingsViewer() override {
    return std::make_unique<CountingViewer>(inner_.createFindingsViewer(), beforeShow_);
  }
  void setBusy(bool busy) override { inner_.setBusy(busy); }
  std::unique_ptr<StatementWait> statementWait(const QString& activity) override {
    return inner_.statementWait(activity);
  }

private:
  PostingRunHost& inner_;
  std::function<void()> beforeShow_;
};

std::optional<qint64> quietCount(Database& db, const PostingSelection& s) {
  try {
    return PostingRunRecord::countEntries(db, s);
  } catch (...) {
    return std::nullopt;  // the count is for the record only; never fails a run that succeeded
  }
}

}

RecordedPostingRun::RecordedPostingRun(Database& db, PostingRunHost& host, double& pendingFindings,
                                       QString program, QString workstation)
    : db_(db), host_(host), pendingFindings_(pendingFindings), program_(std::move(program)),
      workstation_(std::move(workstation)) {}

QString RecordedPostingRun::localWorkstation() { return QSysInfo::machineHostName(); }

const char* RecordedPostingRun::outcomeCode(PostingRun::Outcome outcome) {
  switch (outcome) {
    case PostingRun::Outcome::Posted: return PostingRunRecord::kPosted;
    case PostingRun::Outcome::Simulated: return PostingRunRecord::kSimulated;
    case PostingRun::Outcome::StoppedByStructure:
    case PostingRun::Outcome::StoppedByClosing: return PostingRunRecord::kStopped;
    case PostingRun::Outcome::Declined:
    case PostingRun::Outcome::Cancelled: return PostingRunRecord::kCancelled;
    case PostingRun::Outcome::InvalidPeriod:
    case PostingRun::Outcome::BranchNotLoaded: return PostingRunRecord::kRefused;
  }
  return PostingRunRecord::kFailed;
}

RecordedPostingRun::Result RecordedPostingRun::post() {
  // What the run itself refuses (no branch list, a period it rejects) is refused there,
  // before anything is locked or recorded.
  if (!host_.branchListLoaded() || host_.selection().periodProblem() != PostingPeriod::Problem::None)
    return {PostingRun(db_, host_, pendingFindings_).post(), {}, std::nullopt, 0, 0};
  return recorded(false);
}

RecordedPostingRun::Result RecordedPostingRun::simulate() {
  if (!host_.branchListLoaded())
    return {PostingRun(db_, host_, pendingFindings_).simulate(), {}, std::nullopt, 0, 0};
  return recorded(true);
}

RecordedPostingRun::Result RecordedPostingRun::recorded(bool simulation) {
  const PostingSelection selection = host_.selection();
  Result result;
  PostingScopeLock scope(db_);
  PostingRunRecord record(db_, simulation ? PostingRunRecord::Kind::Simulation : PostingRunRecord::Kind::Posting,
                          program_, workstation_);
  result.refusal = scope.acquire(selection.companyCode, selection.startDate.value_or(QDate()),
                                 selection.endDate.value_or(QDate()), workstation_);
  if (!result.refusal.isEmpty()) {
    record.start(selection);
    result.runId = record.id();
    record.finishQuietly(PostingRunRecord::kRefused, result.refusal);
    host_.notify(PostingRunHost::Notice::Error, result.refusal);
    return result;
  }
  record.start(selection);
  result.runId = record.id();
  // The simulation generates only when no pre-check finding is pending.
  const bool generates = !simulation || pendingFindings_ == 0;
  try {
    if (simulation) {
      CountingHost counting(host_, [&] {
        if (generates) result.entries = quietCount(db_, selection);
      });
      result.run = PostingRun(db_, counting, pendingFindings_).simulate();
    } else {
      result.run = PostingRun(db_, host_, pendingFindings_).post();
      if (result.run->outcome == PostingRun::Outcome::Posted) result.entries = quietCount(db_, selection);
    }
  } catch (const SilentAbort&) {
    record.finishQuietly(PostingRunRecord::kCancelled, QString());
    throw;
  } catch (const std::exception& e) {
    record.finishQuietly(PostingRunRecord::kFailed, QString::fromUtf8(e.what()));
    throw;
  } catch (...) {
    record.finishQuietly(PostingRunRecord::kFailed, QString());
    throw;
  }
  result.durationMs = record.elapsedMs();
  record.finish(outcomeCode(result.run->outcome), result.entries, result.run->findings);
  return result;
}

}
