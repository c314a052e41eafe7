#include "RecordedPostingRun.h"

#include "ErrorMessageLookup.h"
#include "FindingsViewer.h"
#include "PostingRunHost.h"
#include "PostingPreview.h"
#include "PostingRunRecord.h"
#include "PostingScopeLock.h"
#include "SilentAbort.h"
#include "StatementWait.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <functional>
#include <stdexcept>

namespace tarvo {

namespace {

// Keeps the waits for the user out of the record's work time: a question, a notice and the
// viewer's showing last as long as the user takes. The simulation's viewer also counts the
// generated journal entries before it is shown: the last moment before the rollback.
class WaitClock {
public:
  explicit WaitClock(PostingRunRecord& record) : record_(record) { timer_.start(); }
  ~WaitClock() { record_.addWait(timer_.elapsed()); }
  WaitClock(const WaitClock&) = delete;
  WaitClock& operator=(const WaitClock&) = delete;

private:
  PostingRunRecord& record_;
  QElapsedTimer timer_;
};

// Called before the viewer shows, still inside the simulation's transaction, with the
// preview it was given (null without one).
using BeforeShow = std::function<void(const PostingPreview*)>;

class RecordingViewer : public FindingsViewer {
public:
  RecordingViewer(std::unique_ptr<FindingsViewer> inner, PostingRunRecord& record, BeforeShow beforeShow)
      : inner_(std::move(inner)), record_(record), beforeShow_(std::move(beforeShow)) {}
  void reload(const QString& empresa, const QString& periodo) override { inner_->reload(empresa, periodo); }
  int rowCount() const override { return inner_->rowCount(); }
  void setPreview(std::shared_ptr<const PostingPreview> preview) override {
    preview_ = preview;
    inner_->setPreview(std::move(preview));
  }
  void show() override {
    if (beforeShow_) beforeShow_(preview_.get());
    WaitClock wait(record_);
    inner_->show();
  }

private:
  std::unique_ptr<FindingsViewer> inner_;
  PostingRunRecord& record_;
  BeforeShow beforeShow_;
  std::shared_ptr<const PostingPreview> preview_;
};

class RecordingHost : public PostingRunHost {
public:
  RecordingHost(PostingRunHost& inner, PostingRunRecord& record, BeforeShow beforeShow)
      : inner_(inner), record_(record), beforeShow_(std::move(beforeShow)) {}
  PostingSelection selection() override { return inner_.selection(); }
  bool branchListLoaded() override { return inner_.branchListLoaded(); }
  void notify(Notice kind, const QString& text) override {
    WaitClock wait(record_);
    inner_.notify(kind, text);
  }
  bool confirm(const QString& text) override {
    WaitClock wait(record_);
    return inner_.confirm(text);
  }
  void focus(Field field) override { inner_.focus(field); }
  void validateChartStructure(double companyCode) override { inner_.validateChartStructure(companyCode); }
  std::unique_ptr<FindingsViewer> createFindingsViewer() override {
    return std::make_unique<RecordingViewer>(inner_.createFindingsViewer(), record_, beforeShow_);
  }
  void setBusy(bool busy) override { inner_.setBusy(busy); }
  bool wantsPreview() override { return inner_.wantsPreview(); }
  std::unique_ptr<StatementWait> statementWait(const QString& activity) override {
    return inner_.statementWait(activity);
  }

private:
  PostingRunHost& inner_;
  PostingRunRecord& record_;
  BeforeShow beforeShow_;
};

std::optional<qint64> quietCount(Database& db, const PostingSelection& s) {
  try {
    return PostingRunRecord::countEntries(db, s);
  } catch (...) {
    return std::nullopt;  // the count is for the record only; never fails a run that succeeded
  }
}

// The grand totals a posting committed, for the record. Like the count, they never fail a run
// that succeeded: an error, or a cancel of their statements, leaves them unknown.
std::shared_ptr<const PostingPreview> quietTotals(Database& db, const PostingSelection& s) {
  try {
    return std::make_shared<const PostingPreview>(db, s, PostingPreview::Detail::Totals);
  } catch (...) {
    return nullptr;
  }
}

// The message the database derives from a failure, as the error dialog shows it; empty when
// the lookup itself fails (the connection may have gone with the run).
QString quietMessage(Database& db, const QString& technical) {
  try {
    return ErrorMessageLookup::message(db, technical);
  } catch (...) {
    return {};
  }
}

}

RecordedPostingRun::RecordedPostingRun(Database& db, PostingRunHost& host, double& pendingFindings,
                                       QString program, QString workstation)
    : db_(db), host_(host), pendingFindings_(pendingFindings), program_(std::move(program)),
      workstation_(std::move(workstation)) {}

QString RecordedPostingRun::outcomeMessage(const PostingRun::Result& run) {
  switch (run.outcome) {
    case PostingRun::Outcome::StoppedByStructure:
      return tr("A estrutura do plano de contas continua inválida (%1 inconsistência(s)); nada foi gerado.")
          .arg(run.findings);
    case PostingRun::Outcome::StoppedByClosing:
      return tr("Existe um encerramento do exercício %1 no período; nada foi gerado.%2")
          .arg(run.closingIdentifier,
               run.findings > 0 ? QString() : tr(" A inconsistência não pôde ser registrada."));
    default: return {};
  }
}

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

RecordedPostingRun::Result RecordedPostingRun::unrecorded(PostingRun::Result run) {
  runId_ = 0;
  Result r;
  r.run = std::move(run);
  return r;
}

RecordedPostingRun::Result RecordedPostingRun::post() {
  // What the run itself refuses (no branch list, a period it rejects) is refused there,
  // before anything is locked or recorded.
  if (!host_.branchListLoaded() || host_.selection().periodProblem() != PostingPeriod::Problem::None)
    return unrecorded(PostingRun(db_, host_, pendingFindings_).post());
  return recorded(false);
}

RecordedPostingRun::Result RecordedPostingRun::simulate() {
  if (!host_.branchListLoaded())
    return unrecorded(PostingRun(db_, host_, pendingFindings_).simulate());
  return recorded(true);
}

// What a posting committed, for the record: its entries and their totals, under the host's
// wait (the window keeps painting). Cancelling it only leaves them unknown.
void RecordedPostingRun::readCommitted(const PostingSelection& selection, Result& result) {
  struct Busy {
    PostingRunHost& host;
    explicit Busy(PostingRunHost& h) : host(h) { host.setBusy(true); }
    ~Busy() { host.setBusy(false); }
  } busy(host_);
  const std::unique_ptr<StatementWait> wait = host_.statementWait(tr("Totalizando o movimento contábil gravado..."));
  StatementWaitScope scope(db_, wait.get());
  result.preview = quietTotals(db_, selection);
  // The totals count the entry lines too: one pass over the entries instead of two.
  result.entries = result.preview ? std::optional<qint64>(result.preview->totals().lines) : quietCount(db_, selection);
}

RecordedPostingRun::Result RecordedPostingRun::recorded(bool simulation) {
  const PostingSelection selection = host_.selection();
  Result result;
  runId_ = 0;
  PostingScopeLock scope(db_);
  PostingRunRecord record(db_, simulation ? PostingRunRecord::Kind::Simulation : PostingRunRecord::Kind::Posting,
                          program_, workstation_);
  result.refusal = scope.acquire(selection.companyCode, selection.startDate.value_or(QDate()),
                                 selection.endDate.value_or(QDate()), workstation_);
  if (!result.refusal.isEmpty()) {
    record.start(selection);
    result.runId = runId_ = record.id();
    record.finishQuietly(PostingRunRecord::kRefused, result.refusal);
    host_.notify(PostingRunHost::Notice::Error, result.refusal);
    return result;
  }
  record.start(selection);
  result.runId = runId_ = record.id();
  // The simulation generates only when no pre-check finding is pending.
  const bool generates = !simulation || pendingFindings_ == 0;
  try {
    if (simulation) {
      // The preview counted the lines already; without one they are counted here.
      RecordingHost host(host_, record, [&](const PostingPreview* preview) {
        if (!generates) return;
        result.entries = preview ? std::optional<qint64>(preview->totals().lines) : quietCount(db_, selection);
      });
      result.run = PostingRun(db_, host, pendingFindings_).simulate();
      result.preview = result.run->preview;
    } else {
      RecordingHost host(host_, record, {});
      result.run = PostingRun(db_, host, pendingFindings_).post();
      if (result.run->outcome == PostingRun::Outcome::Posted) readCommitted(selection, result);
    }
  } catch (const SilentAbort&) {
    record.finishQuietly(PostingRunRecord::kCancelled, QString());
    throw;
  } catch (const std::exception& e) {
    const QString technical = QString::fromUtf8(e.what());
    record.finishQuietly(PostingRunRecord::kFailed, quietMessage(db_, technical), technical);
    throw;
  } catch (...) {
    record.finishQuietly(PostingRunRecord::kFailed, QString());
    throw;
  }
  result.durationMs = record.elapsedMs();
  result.workMs = record.workMs();
  result.message = outcomeMessage(*result.run);
  if (result.preview) record.setTotals(result.preview->totals());
  record.finish(outcomeCode(result.run->outcome), result.entries, result.run->findings, result.message);
  return result;
}

}
