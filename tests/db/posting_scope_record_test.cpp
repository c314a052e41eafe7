// TARVO_CTB: the scope lock (company and period per session, dying with the session) and
// the posting-run record (written outside the run's transaction, never "posted" for a run
// whose session died), and the undo's seam (one company and period, a run undone once).
#include "PgSession.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

using tarvo::test::Param;
using tarvo::test::PgSession;

namespace {

// Companies of this test, far from the demo data and from other tests.
constexpr const char* kCompany = "9401";
constexpr const char* kOtherCompany = "9402";

// The procedure, then its answer read back, as the library calls them.
std::string acquire(PgSession& s, const std::string& company, const std::string& from, const std::string& to,
                    const std::string& workstation = "estacao-teste") {
  s.exec("call tarvo_ctb.pkg_posting_scope$acquire($1, $2, $3, $4)",
         {Param::number(company), Param::date(from), Param::timestamp(to), Param::text(workstation)});
  return s.scalar("select tarvo_ctb.pkg_posting_scope$refusal()");
}

void release(PgSession& s) { s.exec("call tarvo_ctb.pkg_posting_scope$release()"); }

class PostingScope : public ::testing::Test {
protected:
  // Each case runs as a process of its own, possibly in parallel: one scope test at a time.
  static void SetUpTestSuite() {
    serial_ = std::make_unique<PgSession>(PgSession::As::Owner);
    serial_->exec("select pg_advisory_lock(9401)");
  }
  static void TearDownTestSuite() { serial_.reset(); }
  static inline std::unique_ptr<PgSession> serial_;

  void SetUp() override {
    // Bounded time: no statement of these tests may hang.
    for (PgSession* s : {&a, &b}) s->exec("set statement_timeout = '20s'");
    // Scopes of companies 0 or less overlap with these; none may be left by other tests.
    PgSession owner(PgSession::As::Owner);
    owner.exec("delete from tarvo_ctb.posting_scope where codigo_empresa in (9401, 9402)");
  }
  void TearDown() override {
    release(a);
    release(b);
  }
  PgSession a, b;
};

struct Overlap {
  const char* name;
  const char* company;
  const char* from;
  const char* to;
  bool refused;
};

void PrintTo(const Overlap& o, std::ostream* os) { *os << o.name; }

class ScopeOverlap : public PostingScope, public ::testing::WithParamInterface<Overlap> {};

TEST_P(ScopeOverlap, ASecondSessionIsRefusedExactlyWhenCompanyAndPeriodOverlap) {
  ASSERT_EQ(acquire(a, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  const Overlap& o = GetParam();
  const std::string answer = acquire(b, o.company, o.from, o.to);
  if (!o.refused) {
    EXPECT_EQ(answer, "<null>");
    return;
  }
  // Who holds it, on which workstation, since when.
  EXPECT_NE(answer.find("Já existe um processamento em andamento para a empresa 9401 no período de "
                        "01/03/2025 a 31/03/2025, iniciado por tarvo_demo na estação estacao-teste em "),
            std::string::npos)
      << answer;
  EXPECT_NE(answer.find(" às "), std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScopeOverlap,
                         ::testing::Values(Overlap{"same_period", kCompany, "2025-03-01", "2025-03-31", true},
                                           Overlap{"inside", kCompany, "2025-03-10", "2025-03-10", true},
                                           Overlap{"ends_on_its_first_day", kCompany, "2025-02-01", "2025-03-01", true},
                                           Overlap{"starts_on_its_last_day", kCompany, "2025-03-31", "2025-04-30",
                                                   true},
                                           Overlap{"covers_it", kCompany, "2024-01-01", "2026-12-31", true},
                                           Overlap{"day_before", kCompany, "2025-02-01", "2025-02-28", false},
                                           Overlap{"day_after", kCompany, "2025-04-01", "2025-04-30", false},
                                           Overlap{"other_company", kOtherCompany, "2025-03-01", "2025-03-31", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostingScope, TheSameSessionTakesItsScopeAgainAndReleaseFreesIt) {
  ASSERT_EQ(acquire(a, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  EXPECT_EQ(acquire(a, kCompany, "2025-03-15", "2025-04-15"), "<null>");  // replaces its own
  EXPECT_NE(acquire(b, kCompany, "2025-04-10", "2025-04-10"), "<null>");
  EXPECT_EQ(acquire(b, kCompany, "2025-03-01", "2025-03-10"), "<null>");  // the old scope is gone
  release(b);
  release(a);
  EXPECT_EQ(acquire(b, kCompany, "2025-04-10", "2025-04-10"), "<null>");
}

TEST_F(PostingScope, TwoSessionsAtOnceExactlyOneGetsTheScope) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> ready{0};
    std::string answerA, answerB;
    auto race = [&](PgSession& s, std::string& answer) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      answer = acquire(s, kCompany, "2025-03-01", "2025-03-31");
    };
    std::thread ta(race, std::ref(a), std::ref(answerA));
    std::thread tb(race, std::ref(b), std::ref(answerB));
    ta.join();
    tb.join();
    EXPECT_EQ((answerA == "<null>") + (answerB == "<null>"), 1)
        << "round " << round << ": " << answerA << " | " << answerB;
    release(a);
    release(b);
  }
}

TEST_F(PostingScope, AHolderKilledWithPgTerminateBackendFreesTheScopeAtOnce) {
  auto holder = std::make_unique<PgSession>();
  ASSERT_EQ(acquire(*holder, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  ASSERT_NE(acquire(b, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  PgSession owner(PgSession::As::Owner);
  // Waits (at most 5 s) until the backend has gone.
  ASSERT_EQ(owner.scalar("select pg_terminate_backend($1::integer, 5000)",
                         {Param::number(std::to_string(holder->backendPid()))}),
            "t");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(acquire(b, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

TEST_F(PostingScope, AClosedConnectionFreesTheScope) {
  auto holder = std::make_unique<PgSession>();
  ASSERT_EQ(acquire(*holder, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  const int pid = holder->backendPid();
  holder.reset();
  PgSession owner(PgSession::As::Owner);
  for (int i = 0; i < 100 && owner.scalar("select count(*) from pg_stat_activity where pid = $1",
                                          {Param::number(std::to_string(pid))}) != "0";
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(acquire(b, kCompany, "2025-03-01", "2025-03-31"), "<null>");
}

TEST_F(PostingScope, AllCompaniesOverlapEveryCompany) {
  // A period no other test uses: a scope of every company would refuse them all.
  ASSERT_EQ(acquire(a, "0", "1901-03-01", "1901-03-31"), "<null>");
  const std::string answer = acquire(b, kOtherCompany, "1901-03-05", "1901-03-05");
  EXPECT_NE(answer.find("todas as empresas"), std::string::npos) << answer;
}

// The holder's company as the library writes it: at least two digits. Codes no company
// has, in a period no other test uses.
TEST_F(PostingScope, TheRefusalWritesTheHoldersCodeWithAtLeastTwoDigits) {
  for (const auto& [code, text] : {std::pair{"7", "a empresa 07 "}, std::pair{"907", "a empresa 907 "}}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(acquire(a, code, "1902-03-01", "1902-03-31"), "<null>");
    const std::string answer = acquire(b, code, "1902-03-05", "1902-03-05");
    EXPECT_NE(answer.find(std::string("Já existe um processamento em andamento para ") + text), std::string::npos)
        << answer;
    release(a);
  }
}

TEST_F(PostingScope, AScopeTakenInsideAnOpenTransactionKeepsOthersOutBoundedInTime) {
  a.exec("begin");
  ASSERT_EQ(acquire(a, kCompany, "2025-03-01", "2025-03-31"), "<null>");
  const auto before = std::chrono::steady_clock::now();
  // Not yet committed, so not visible: the company's check stays locked until a's
  // transaction ends, and b is refused after the routine's lock timeout instead of waiting.
  const std::string answer = acquire(b, kCompany, "2025-05-01", "2025-05-31");
  EXPECT_NE(answer.find("Outra sessão está reservando"), std::string::npos) << answer;
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  a.exec("commit");
  EXPECT_EQ(acquire(b, kCompany, "2025-05-01", "2025-05-31"), "<null>");
  EXPECT_NE(acquire(b, kCompany, "2025-03-01", "2025-03-01"), "<null>");
}

TEST_F(PostingScope, TheErpRoleCannotTouchTheTablesDirectly) {
  for (const char* sql : {"delete from tarvo_ctb.posting_scope", "select * from tarvo_ctb.posting_run",
                          "update tarvo_ctb.posting_run set outcome = 'posted'"}) {
    auto failure = a.failureOf(sql);
    ASSERT_TRUE(failure.has_value()) << sql;
    EXPECT_EQ(failure->sqlstate, "42501") << sql;
  }
}

// The record.
std::string startRun(PgSession& s, const std::string& kind = "posting") {
  s.exec("call tarvo_ctb.pkg_posting_run$start_run($1, 'teste', 'estacao-teste', 9401, 0, $2, $3, 0)",
         {Param::text(kind), Param::date("2025-03-01"), Param::timestamp("2025-03-31")});
  return s.scalar("select tarvo_ctb.pkg_posting_run$current_run()");
}

void finishRun(PgSession& s, const std::string& id, const std::string& outcome, const std::string& kind = "posting") {
  s.exec(
      "call tarvo_ctb.pkg_posting_run$finish_run($1, $2, 18, 6, 1500, 'msg', $3, 'teste', 'estacao-teste', "
      "9401, 0, $4, $5, 0)",
      {Param::number(id), Param::text(outcome), Param::text(kind), Param::date("2025-03-01"),
       Param::timestamp("2025-03-31")});
}

std::vector<std::string> historyOf(PgSession& s, const std::string& id) {
  auto rows = s.rows(
      "select outcome, kind, db_user, workstation, entries, findings, duration_ms, message, "
      "to_char(data_inicial, 'DD/MM/YYYY'), to_char(data_final, 'DD/MM/YYYY'), "
      "(finished_at is not null)::text "
      "from tarvo_ctb.posting_run_history where id_run = $1",
      {Param::number(id)});
  return rows.empty() ? std::vector<std::string>{} : rows.front();
}

TEST(PostingRunRecord, AFinishedRunShowsWhoWhatAndHowItEnded) {
  PgSession s;
  const std::string id = startRun(s);
  EXPECT_EQ(historyOf(s, id).at(0), "running");
  finishRun(s, id, "failed");
  EXPECT_EQ(historyOf(s, id), (std::vector<std::string>{"failed", "posting", "tarvo_demo", "estacao-teste", "18", "6",
                                                        "1500", "msg", "01/03/2025", "31/03/2025", "true"}));
  // Finished once; a second finish is refused.
  EXPECT_TRUE(s.failureOf("call tarvo_ctb.pkg_posting_run$finish_run(" + id +
                          ", 'posted', 1, 1, 1, null, 'posting', 'teste', 'x', 9401, 0, date '2025-03-01', "
                          "timestamp '2025-03-31', 0)")
                  .has_value());
  EXPECT_EQ(historyOf(s, id).at(0), "failed");
}

TEST(PostingRunRecord, AnotherSessionCannotFinishSomeoneElsesRun) {
  PgSession s, other;
  const std::string id = startRun(s);
  auto failure = other.failureOf("call tarvo_ctb.pkg_posting_run$finish_run(" + id +
                                 ", 'posted', 1, 1, 1, null, 'posting', 'teste', 'x', 9401, 0, date '2025-03-01', "
                                 "timestamp '2025-03-31', 0)");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(historyOf(s, id).at(0), "running");
  finishRun(s, id, "posted");
}

TEST(PostingRunRecord, ARunWhoseSessionWasKilledReadsInterruptedNeverPosted) {
  PgSession watcher;
  std::string id;
  {
    PgSession doomed;
    id = startRun(doomed);
    PgSession owner(PgSession::As::Owner);
    ASSERT_EQ(owner.scalar("select pg_terminate_backend($1::integer, 5000)",
                           {Param::number(std::to_string(doomed.backendPid()))}),
              "t");
  }
  EXPECT_EQ(historyOf(watcher, id).at(0), "interrupted");
  // The next start marks it so in the table as well.
  finishRun(watcher, startRun(watcher), "posted");
  PgSession owner(PgSession::As::Owner);
  EXPECT_EQ(owner.scalar("select outcome from tarvo_ctb.posting_run where id_run = $1", {Param::number(id)}),
            "interrupted");
}

TEST(PostingRunRecord, ARunStartedInsideATransactionThatRolledBackIsWrittenWholeAtItsFinish) {
  PgSession s;
  s.exec("begin");
  const std::string id = startRun(s, "simulation");
  s.exec("rollback");
  EXPECT_TRUE(historyOf(s, id).empty());
  finishRun(s, id, "simulated", "simulation");
  const auto row = historyOf(s, id);
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(row.at(0), "simulated");
  EXPECT_EQ(row.at(1), "simulation");
  EXPECT_EQ(row.at(8), "01/03/2025");
}

TEST(PostingRunRecord, EntriesAreCountedWithTheGenerationsSelectionRules) {
  PgSession s;
  // Inside a transaction rolled back at the end: the demo data stay unposted for other tests.
  s.exec("begin");
  // Company 1, March 2025 of the demo data: 18 entries once posted; head office (key 1) only 12.
  s.exec("call tarvo_fis.pkg_contabilizacao$gera_contabilizacao(1, 0, date '2025-03-01', timestamp '2025-03-31', 0)");
  auto count = [&](const char* branch, const char* origin) {
    return s.scalar(
        "select tarvo_ctb.pkg_posting_run$count_entries(1, $1, date '2025-03-01', timestamp '2025-03-31 18:00', $2)",
        {Param::number(branch), Param::number(origin)});
  };
  const std::string all = count("0", "0");
  const std::string headOffice = count("1", "0");
  const std::string branch2 = count("2", "0");
  const std::string sales = count("0", "1");
  EXPECT_EQ(all, s.scalar("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 1 "
                          "and data >= '2025-03-01' and data < '2025-04-01'"));
  EXPECT_EQ(std::stoi(headOffice) + std::stoi(branch2) + std::stoi(count("3", "0")) + std::stoi(count("4", "0")),
            std::stoi(all));
  EXPECT_EQ(sales, s.scalar("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 1 "
                            "and id_origem = 1 and data >= '2025-03-01' and data < '2025-04-01'"));
  EXPECT_GT(std::stoi(all), 0);
  s.exec("rollback");
}

}

namespace {

// The undo's seam: one company and a whole period, never a stand-in for "everything".
TEST(PostingUndoSeam, RemoveEntriesRefusesEveryCompanyAndAMissingPeriod) {
  PgSession s;
  for (const char* call :
       {"call tarvo_ctb.pkg_posting_undo$remove_entries(0, 0, date '2025-03-01', timestamp '2025-03-31', 0)",
        "call tarvo_ctb.pkg_posting_undo$remove_entries(-1, 0, date '2025-03-01', timestamp '2025-03-31', 0)",
        "call tarvo_ctb.pkg_posting_undo$remove_entries(9401, 0, null, timestamp '2025-03-31', 0)",
        "call tarvo_ctb.pkg_posting_undo$remove_entries(9401, null, date '2025-03-01', timestamp '2025-03-31', 0)"}) {
    SCOPED_TRACE(call);
    const auto failure = s.failureOf(call);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->message.find("obrigatórios"), std::string::npos) << failure->message;
  }
}

// An undo takes the selection of the run it undoes, and a run is undone once at most, whoever
// records it.
TEST(PostingUndoSeam, AnUndoRecordTakesTheRunsSelectionAndARunIsUndoneOnce) {
  PgSession s;
  const std::string posted = startRun(s);
  finishRun(s, posted, "posted");
  const auto startUndo = [&] {
    s.exec("call tarvo_ctb.pkg_posting_run$start_undo('teste', 'estacao-teste', $1, 'motivo do teste')",
           {Param::number(posted)});
    return s.scalar("select tarvo_ctb.pkg_posting_run$current_run()");
  };
  const std::string first = startUndo();
  EXPECT_EQ(s.scalar("select kind || '/' || codigo_empresa || '/' || to_char(data_final, 'DD/MM/YYYY') || '/' || "
                     "undoes_run || '/' || reason from tarvo_ctb.posting_run_history where id_run = $1",
                     {Param::number(first)}),
            "undo/9401/31/03/2025/" + posted + "/motivo do teste");
  finishRun(s, first, "undone", "undo");
  EXPECT_EQ(
      s.scalar("select undone_by_run from tarvo_ctb.posting_run_history where id_run = $1", {Param::number(posted)}),
      first);
  const std::string second = startUndo();
  const auto failure = s.failureOf("call tarvo_ctb.pkg_posting_run$finish_run(" + second +
                                   ", 'undone', 0, 0, 1, null, 'undo', 'teste', 'estacao-teste', 9401, 0, "
                                   "date '2025-03-01', timestamp '2025-03-31', 0)");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->sqlstate, "23505");
  EXPECT_TRUE(
      s.failureOf("call tarvo_ctb.pkg_posting_run$start_undo('teste', 'estacao-teste', 999999999999, 'sem run')")
          .has_value());
}

}  // namespace
