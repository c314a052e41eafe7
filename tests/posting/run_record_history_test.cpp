// The run record as the posting core writes and reads it, on the ERP user's session: ids and
// counts as integers, the history newest first with the selection and outcome of each run.
#include "Database.h"
#include "FakePostingHost.h"
#include "PostingPipeline.h"
#include "PostingRunRecord.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A company code of this test alone: the record needs no company to exist.
constexpr double kCompany = 9431;

class RunRecordHistory : public testing::Test {
protected:
  void SetUp() override {
    execRaw(conn_.get(), "SET ROLE TARVO_USER");
    db.adopt(conn_.get());
  }

  static PostingSelection selection() {
    PostingSelection s;
    s.companyCode = kCompany;
    s.branchKey = 2;
    s.origin = 3;
    s.startDate = QDate(2025, 3, 1);
    s.endDate = QDate(2025, 3, 31);
    return s;
  }

  PostingRunRecord::HistoryEntry entryOf(qint64 runId) {
    const QList<PostingRunRecord::HistoryEntry> runs = PostingRunRecord::history(db, 100);
    for (const auto& e : runs)
      if (e.runId == runId) return e;
    ADD_FAILURE() << "run " << runId << " is not in the history";
    return {};
  }

  PgConnPtr conn_ = connectRaw("tarvo_demo");
  Database db{QStringLiteral("Data_Base")};  // destroyed before the connection it adopted
};

TEST_F(RunRecordHistory, AFinishedRunReadsBackWithItsSelectionOutcomeAndCounts) {
  PostingRunRecord record(db, PostingRunRecord::Kind::Simulation, QStringLiteral("teste-nucleo"),
                          QStringLiteral("estacao-nucleo"));
  record.start(selection());
  ASSERT_TRUE(record.started());
  const qint64 id = record.id();
  // A count beyond 32 bits goes and comes back whole.
  record.finish(PostingRunRecord::kSimulated, 3000000000LL, 7, QStringLiteral("mensagem"));

  const PostingRunRecord::HistoryEntry e = entryOf(id);
  EXPECT_EQ(e.kind, "simulation");
  EXPECT_EQ(e.program, "teste-nucleo");
  EXPECT_EQ(e.workstation, "estacao-nucleo");
  EXPECT_EQ(e.dbUser, "tarvo_demo");
  EXPECT_EQ(e.companyCode, kCompany);
  EXPECT_EQ(e.branchKey, 2);
  EXPECT_EQ(e.origin, 3);
  EXPECT_EQ(e.startDate, QDate(2025, 3, 1));
  EXPECT_EQ(e.endDate, QDate(2025, 3, 31));
  EXPECT_EQ(e.outcome, "simulated");
  EXPECT_EQ(e.entries, std::optional<qint64>(3000000000LL));
  EXPECT_EQ(e.findings, std::optional<qint64>(7));
  ASSERT_TRUE(e.durationMs);
  EXPECT_GE(*e.durationMs, 0);
  EXPECT_EQ(e.message, "mensagem");
  ASSERT_TRUE(e.startedAt.isValid());
  ASSERT_TRUE(e.finishedAt.isValid());
  EXPECT_LE(e.startedAt, e.finishedAt);
}

TEST_F(RunRecordHistory, ARunningRunHasNoCountsAndAQuietFinishLeavesThemUnknown) {
  PostingRunRecord record(db, PostingRunRecord::Kind::Posting, QStringLiteral("teste-nucleo"),
                          QStringLiteral("estacao-nucleo"));
  record.start(selection());
  const qint64 id = record.id();
  PostingRunRecord::HistoryEntry e = entryOf(id);
  EXPECT_EQ(e.outcome, "running");
  EXPECT_FALSE(e.finishedAt.isValid());
  EXPECT_FALSE(e.entries);
  EXPECT_FALSE(e.findings);
  EXPECT_FALSE(e.durationMs);

  record.finishQuietly(PostingRunRecord::kCancelled, QString());
  e = entryOf(id);
  EXPECT_EQ(e.kind, "posting");
  EXPECT_EQ(e.outcome, "cancelled");
  EXPECT_TRUE(e.finishedAt.isValid());
  EXPECT_FALSE(e.entries);
  EXPECT_FALSE(e.findings);
  EXPECT_TRUE(e.message.isEmpty());
}

TEST_F(RunRecordHistory, TheHistoryIsNewestFirstAndHoldsAtMostTheCountAsked) {
  qint64 last = 0;
  for (int i = 0; i < 3; ++i) {
    PostingRunRecord record(db, PostingRunRecord::Kind::Posting, QStringLiteral("teste-nucleo"),
                            QStringLiteral("estacao-nucleo"));
    record.start(selection());
    last = record.id();
    record.finish(PostingRunRecord::kPosted, 1, 0);
  }
  const QList<PostingRunRecord::HistoryEntry> three = PostingRunRecord::history(db, 3);
  ASSERT_EQ(three.size(), 3);
  EXPECT_GE(three.first().runId, last);  // runs of other tests may be newer still
  for (qsizetype i = 1; i < three.size(); ++i) EXPECT_LT(three[i].runId, three[i - 1].runId);
  EXPECT_EQ(PostingRunRecord::history(db, 1).size(), 1);
}

TEST_F(RunRecordHistory, TheRecordedWorkTimeLeavesOutTheWaitsForTheUser) {
  constexpr int kWaitMs = 700;
  for (const bool simulation : {true, false}) {
    SCOPED_TRACE(simulation ? "simulation (the viewer is shown)" : "posting (confirmation and notice)");
    // A user who takes their time over every question, notice and showing of the viewer.
    FakePostingHost user(db);
    user.waitMs = kWaitMs;
    double pending = 0;
    PostingPipeline run(db, user, pending,
                        PostingPipeline::Recording{QStringLiteral("teste-nucleo"), QStringLiteral("estacao-nucleo")});
    const PostingPipeline::Result r = simulation ? run.simulate(selection()) : run.post(selection());
    ASSERT_EQ(r.outcome, simulation ? PostingPipeline::Outcome::Simulated : PostingPipeline::Outcome::Posted);
    ASSERT_GT(user.waits(), 0);
    const qint64 waited = qint64(user.waits()) * kWaitMs;
    EXPECT_GE(r.durationMs, waited);
    EXPECT_LE(r.workMs, r.durationMs - waited);
    const PostingRunRecord::HistoryEntry e = entryOf(r.runId);
    ASSERT_TRUE(e.durationMs && e.workMs);
    EXPECT_EQ(*e.workMs, r.workMs);
    EXPECT_GE(*e.durationMs - *e.workMs, waited);
  }
}

}
