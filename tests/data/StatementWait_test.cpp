// Long statements under a StatementWait against the real server: sent asynchronously, the
// wait runs while the server works, a cancel really stops the statement (and undoes its
// block), a cancel that comes after the statement ended changes nothing, and a second
// statement on the busy connection is refused before it is sent.
#include "DataTestSupport.h"
#include "ScriptedWait.h"
#include "ConnectionBusy.h"
#include "DatabaseError.h"
#include "StatementCancelled.h"
#include "StatementWait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace tarvo;
namespace t = tarvo::test;
using tarvo::test::ScriptedWait;

namespace {

void exec(Database& db, const QString& sql) {
  Query q(db);
  q.setSql(sql.split(u'\n'));
  q.execute();
}

class StatementWaitTest : public ::testing::Test {
protected:
  void SetUp() override {
    exec(db, "create temporary table espera (n integer)");
    pid = t::backendPid(db);
  }

  // What another session sees of our backend ("active", "idle", ...).
  std::string backendState() {
    return t::scalarRaw(observer.get(), "select state from pg_stat_activity where pid = " + std::to_string(pid));
  }
  // Idle after the given statement: "idle" alone is also what the backend shows before a
  // statement just sent has reached it.
  void waitUntilBackendFinished(const std::string& statementStart) {
    const std::string sql = "select state = 'idle' and query like '" + statementStart +
                            "%' from pg_stat_activity where pid = " + std::to_string(pid);
    for (int i = 0; i < 500 && t::scalarRaw(observer.get(), sql) != "t"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(t::scalarRaw(observer.get(), sql), "t");
  }
  void waitUntilBackend(const std::string& state) {
    for (int i = 0; i < 500 && backendState() != state; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(backendState(), state);
  }
  int rows() { return t::scalar(db, "select count(*) from espera").toInt(); }

  Database db{QStringLiteral("Data_Base")};
  t::PgConnPtr observer = t::connectRaw();
  ScriptedWait wait;
  int pid = 0;
};

TEST_F(StatementWaitTest, TheWaitRunsWhileTheServerWorksAndTheResultIsTheStatements) {
  StatementWaitScope scope(db, &wait);
  EXPECT_EQ(t::scalar(db, "select 42 from pg_sleep(0.3)"), "42");
  EXPECT_GT(wait.waits, 0);
  // Outside the scope the statement blocks as it always did.
  const int before = wait.waits;
  {
    StatementWaitScope none(db, nullptr);
    EXPECT_EQ(t::scalar(db, "select 7 from pg_sleep(0.1)"), "7");
  }
  EXPECT_EQ(wait.waits, before);
}

TEST_F(StatementWaitTest, ACancelStopsTheStatementAndLeavesTheConnectionReady) {
  wait.onWait = [&](StatementInFlight& s) {
    if (wait.waits == 3) {
      wait.cancelAsked = true;
      s.cancel();
    }
  };
  QElapsedTimer clock;
  clock.start();
  {
    StatementWaitScope scope(db, &wait);
    try {
      exec(db, "insert into espera select 1 from pg_sleep(30)");
      ADD_FAILURE() << "the statement was not cancelled";
    } catch (const StatementCancelled& e) {
      EXPECT_EQ(e.sqlstate(), "57014");
    }
    // Whatever else the cancelled step had to run is not sent.
    EXPECT_THROW(exec(db, "insert into espera values (2)"), StatementCancelled);
  }
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_EQ(PQtransactionStatus(db.handle()), PQTRANS_IDLE);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(t::scalar(db, "select 1"), "1");
}

TEST_F(StatementWaitTest, ACancelledPieceUndoesTheWholeBlock) {
  struct Case {
    const char* name;
    bool hostTransaction;
  };
  for (const Case c : {Case{"own transaction", false}, Case{"inside an open transaction", true}}) {
    SCOPED_TRACE(c.name);
    exec(db, "delete from espera");
    if (c.hostTransaction) {
      db.startTransaction();
      exec(db, "insert into espera values (100)");  // the host's own work, before the block
    }
    ScriptedWait w;
    w.onWait = [&](StatementInFlight& s) {
      w.cancelAsked = true;
      s.cancel();
    };
    {
      StatementWaitScope scope(db, &w);
      EXPECT_THROW(exec(db,
                        "BEGIN\n insert into espera values (1);\n insert into espera select 2 from pg_sleep(30);\n"
                        " insert into espera values (3);\nEND;"),
                   StatementCancelled);
    }
    if (c.hostTransaction) {
      EXPECT_EQ(PQtransactionStatus(db.handle()), PQTRANS_INTRANS);  // usable, rolled back to the savepoint
      EXPECT_EQ(t::scalar(db, "select string_agg(n::text, ',') from espera"), "100");
      db.rollback();
    }
    EXPECT_EQ(PQtransactionStatus(db.handle()), PQTRANS_IDLE);
    EXPECT_EQ(rows(), 0);
  }
}

TEST_F(StatementWaitTest, ACancelAskedBeforeTheStatementMeansItIsNeverSent) {
  wait.cancelAsked = true;
  StatementWaitScope scope(db, &wait);
  EXPECT_THROW(exec(db, "insert into espera values (1)"), StatementCancelled);
  EXPECT_THROW(exec(db, "BEGIN\n insert into espera values (2);\n insert into espera values (3);\nEND;"),
               StatementCancelled);
  EXPECT_EQ(wait.waits, 0);
  wait.cancelAsked = false;
  EXPECT_EQ(rows(), 0);
}

TEST_F(StatementWaitTest, ACancelAfterABlocksLastPieceButBeforeItsCommitUndoesTheBlock) {
  for (const char* block :
       {"BEGIN\n insert into espera values (1);\n insert into espera select 2 from pg_sleep(0.3);\nEND;",
        "BEGIN\n insert into espera values (1);\n insert into espera select 2 from pg_sleep(0.3);\n commit;\nEND;"}) {
    SCOPED_TRACE(block);
    ScriptedWait w;
    w.onWait = [&](StatementInFlight& s) {
      if (s.cancelSent() || backendState() == "idle") return;
      // The piece has ended inside the block's transaction; its commit is still to be sent.
      waitUntilBackend("idle in transaction");
      w.cancelAsked = true;
      s.cancel();
    };
    {
      StatementWaitScope scope(db, &w);
      EXPECT_THROW(exec(db, block), StatementCancelled);
    }
    EXPECT_TRUE(w.cancelAsked);
    EXPECT_EQ(PQtransactionStatus(db.handle()), PQTRANS_IDLE);
    EXPECT_EQ(rows(), 0);
  }
}

TEST_F(StatementWaitTest, ACancelThatArrivesAfterTheStatementEndedChangesNothing) {
  wait.onWait = [&](StatementInFlight& s) {
    if (s.cancelSent()) return;
    // The server has finished (and committed) while nobody read its answer yet.
    waitUntilBackendFinished("insert into espera select 1");
    wait.cancelAsked = true;
    s.cancel();
  };
  {
    StatementWaitScope scope(db, &wait);
    EXPECT_NO_THROW(exec(db, "insert into espera select 1 from pg_sleep(0.3)"));
  }
  EXPECT_TRUE(wait.cancelAsked);
  EXPECT_EQ(rows(), 1);                       // committed: a cancel never undoes what the server already did
  EXPECT_EQ(t::scalar(db, "select 5"), "5");  // and the late cancel hits no later statement
}

TEST_F(StatementWaitTest, AStatementAttemptedWhileOneIsInFlightIsRefusedBeforeItIsSent) {
  QStringList refusals;
  wait.onWait = [&](StatementInFlight&) {
    if (!refusals.isEmpty()) return;
    EXPECT_TRUE(db.statementInFlight());
    try {
      exec(db, "insert into espera values (99)");
    } catch (const ConnectionBusy& e) {
      refusals << QString::fromUtf8(e.what());
    }
    try {
      db.startTransaction();
    } catch (const ConnectionBusy& e) {
      refusals << QString::fromUtf8(e.what());
    }
    EXPECT_THROW(db.close(), ConnectionBusy);
  };
  {
    StatementWaitScope scope(db, &wait);
    EXPECT_EQ(t::scalar(db, "select 8 from pg_sleep(0.3)"), "8");
  }
  ASSERT_EQ(refusals.size(), 2);
  EXPECT_TRUE(refusals[0].contains(QStringLiteral("está ocupada com outra instrução em andamento")))
      << refusals[0].toStdString();
  EXPECT_FALSE(db.statementInFlight());
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(PQtransactionStatus(db.handle()), PQTRANS_IDLE);
}

TEST_F(StatementWaitTest, AWaitThatFailsLeavesTheConnectionFree) {
  wait.onWait = [](StatementInFlight&) { throw std::runtime_error("a espera falhou"); };
  QElapsedTimer clock;
  clock.start();
  {
    StatementWaitScope scope(db, &wait);
    EXPECT_THROW(exec(db, "insert into espera select 1 from pg_sleep(30)"), std::runtime_error);
  }
  EXPECT_LT(clock.elapsed(), 20000);  // cancelled, not waited out
  EXPECT_FALSE(db.statementInFlight());
  EXPECT_EQ(t::scalar(db, "select 3"), "3");
  EXPECT_EQ(rows(), 0);
}

TEST_F(StatementWaitTest, OnlyOurOwnCancelIsACancel) {
  // A statement timeout ends the statement with the same SQLSTATE: a failure, not a cancel.
  exec(db, "set statement_timeout = 200");
  StatementWaitScope scope(db, &wait);
  try {
    exec(db, "select pg_sleep(5)");
    ADD_FAILURE() << "no timeout";
  } catch (const StatementCancelled&) {
    ADD_FAILURE() << "a timeout was taken for the user's cancel";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.sqlstate(), "57014");
  }
  exec(db, "set statement_timeout = 0");
}

TEST_F(StatementWaitTest, TheWaitServesOnlyTheThreadThatSetIt) {
  StatementWaitScope scope(db, &wait);
  std::thread other([&] { EXPECT_EQ(t::scalar(db, "select 4 from pg_sleep(0.2)"), "4"); });
  other.join();
  EXPECT_EQ(wait.waits, 0);
}

}  // namespace
