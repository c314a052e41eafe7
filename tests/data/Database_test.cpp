// Database against the real server: registry, own and adopted connections, transactions,
// blocks run all-or-nothing, a lost connection.
#include "DataTestSupport.h"
#include "BrokenConnection.h"
#include "ConnectionUnavailable.h"
#include "DataLayerError.h"
#include "TransactionGuard.h"

#include <QThread>
#include <memory>
#include <gtest/gtest.h>

using namespace tarvo;
namespace t = tarvo::test;

namespace {

void exec(Database& db, const QString& sql) {
  Query q(db);
  q.addLine(sql);
  q.execute();
}

// ---- registry and connections ----------------------------------------------------------

TEST(DatabaseRegistry, FindsAConnectionByNameIgnoringCase) {
  EXPECT_EQ(Database::byName("Data_Base"), nullptr);
  {
    Database db("Data_Base");
    EXPECT_EQ(Database::byName("data_base"), &db);
    EXPECT_EQ(Database::byName("DATA_BASE"), &db);
    Query q("data_base");
    EXPECT_EQ(&q.database(), &db);
    EXPECT_THROW(Database("DATA_base"), DataLayerError);
    EXPECT_THROW(Query("Outra_Base"), ConnectionUnavailable);
  }
  EXPECT_EQ(Database::byName("Data_Base"), nullptr);
}

TEST(DatabaseRegistry, AQueryOutlivingItsConnectionIsDetachedNotDangling) {
  auto db = std::make_unique<Database>("Data_Base");
  Query q(*db);
  q.addLine("select 1 as um");
  q.open();
  ASSERT_TRUE(q.isOpen());
  db.reset();  // a window still open when the library releases its data module
  EXPECT_FALSE(q.isOpen());
  EXPECT_THROW(q.open(), ConnectionUnavailable);
  EXPECT_THROW(q.database(), ConnectionUnavailable);
}  // destroying the query afterwards must not touch the dead connection

TEST(DatabaseOwnConnection, OpensOnFirstUseAndRunsAfterConnectOnce) {
  Database db("Data_Base");
  int runs = 0;
  db.afterConnect = [&](Database& d) {
    ++runs;
    exec(d, "set application_name = 'depois_de_conectar'");
  };
  EXPECT_FALSE(db.connected());
  EXPECT_EQ(t::scalar(db, "select current_setting('application_name')"), "depois_de_conectar");
  EXPECT_EQ(t::scalar(db, "select 1"), "1");
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(db.isAdopted());
}

TEST(DatabaseOwnConnection, ServerNameMayBeAConninfoStringAndUserComesFromParameters) {
  Database db("Data_Base");
  ParameterList p;
  p.setText(QString::fromStdString("SERVER NAME=" + t::connectionString("tarvo")) + "\r\nUSER NAME=tarvo\r\n");
  db.setParams(p);
  EXPECT_EQ(t::scalar(db, "select current_user"), "tarvo");
}

TEST(DatabaseOwnConnection, AnUnknownServiceFailsWithAConnectionError) {
  Database db("Data_Base");
  db.setParamsText("SERVER NAME=no_such_tarvo_service\r\n");
  try {
    db.open();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.sqlstate(), "08001");
    EXPECT_NE(std::string(e.what()).find("no_such_tarvo_service"), std::string::npos);
  }
  EXPECT_FALSE(db.connected());
}

TEST(DatabaseOwnConnection, AFailingAfterConnectLeavesTheConnectionOpen) {
  Database db("Data_Base");
  db.afterConnect = [](Database& d) { exec(d, "select * from nao_existe"); };
  EXPECT_THROW(db.open(), DatabaseError);
  EXPECT_TRUE(db.connected());
  EXPECT_EQ(PQstatus(db.handle()), CONNECTION_OK);
}

// ---- adoption --------------------------------------------------------------------------

TEST(DatabaseAdoption, UsesTheHostSessionAndNeverClosesIt) {
  t::PgConnPtr host = t::connectRaw();
  const std::string hostPid = t::scalarRaw(host.get(), "select pg_backend_pid()");
  bool afterConnectRan = false;
  {
    Database db("Data_Base");
    db.afterConnect = [&](Database&) { afterConnectRan = true; };
    db.adopt(host.get());
    EXPECT_TRUE(db.isAdopted());
    EXPECT_EQ(t::backendPid(db), std::stoi(hostPid));
    EXPECT_THROW(db.setParamsText("LANGUAGE=2"), DataLayerError);
    db.dropHandle();
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(t::scalarRaw(host.get(), "select 1"), "1");
    db.setParamsText("LANGUAGE=2");
    db.adopt(host.get());
    EXPECT_EQ(t::backendPid(db), std::stoi(hostPid));
    db.close();
    EXPECT_EQ(t::scalarRaw(host.get(), "select 2"), "2");
    db.adopt(host.get());
  }  // destroyed while holding the host's handle
  EXPECT_FALSE(afterConnectRan);
  EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK);
  EXPECT_EQ(t::scalarRaw(host.get(), "select pg_backend_pid()"), hostPid);
}

TEST(DatabaseAdoption, ClosingAnOwnConnectionReallyClosesIt) {
  t::PgConnPtr watcher = t::connectRaw();
  Database db("Data_Base");
  const int pid = t::backendPid(db);
  db.close();
  EXPECT_FALSE(db.connected());
  // The backend goes away shortly after the client leaves.
  std::string alive = "1";
  for (int i = 0; i < 100 && alive != "0"; ++i) {
    alive = t::scalarRaw(watcher.get(), "select count(*) from pg_stat_activity where pid = " + std::to_string(pid));
    if (alive != "0") QThread::msleep(20);
  }
  EXPECT_EQ(alive, "0");
}

// ---- transactions ----------------------------------------------------------------------

class TransactionTest : public testing::Test {
protected:
  void SetUp() override { exec(db, "create temp table mov (a int constraint pk_mov primary key)"); }
  QString rows() { return t::scalar(db, "select coalesce(string_agg(a::text, ',' order by a), '-') from mov"); }

  Database db{"Data_Base"};
};

TEST_F(TransactionTest, StartCommitRollbackFollowTheServer) {
  EXPECT_FALSE(db.inTransaction());
  db.startTransaction();
  EXPECT_TRUE(db.inTransaction());
  EXPECT_THROW(db.startTransaction(), DataLayerError);
  exec(db, "insert into mov values (1)");
  db.rollback();
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), "-");
  db.startTransaction();
  exec(db, "insert into mov values (2)");
  db.commit();
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), "2");
}

TEST_F(TransactionTest, CommittingAnAbortedTransactionFailsAndKeepsNothing) {
  db.startTransaction();
  exec(db, "insert into mov values (1)");
  EXPECT_THROW(exec(db, "insert into mov values (1)"), DatabaseError);
  try {
    db.commit();
    FAIL() << "the server rolled back: the commit must not look successful";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.sqlstate(), "25P02");
  }
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), "-");
}

TEST_F(TransactionTest, ABlockCommitEndsTheOpenTransaction) {
  db.startTransaction();
  exec(db, "insert into mov values (1)");
  exec(db, "BEGIN\n insert into mov values (2);\n commit;\nEND;");
  EXPECT_FALSE(db.inTransaction());
  db.startTransaction();
  exec(db, "insert into mov values (3)");
  db.rollback();
  EXPECT_EQ(rows(), "1,2");
}

TEST_F(TransactionTest, AFailedBlockWithoutTransactionLeavesNothing) {
  Query q(db);
  q.addLine("BEGIN\n insert into mov values (1);\n insert into mov values (2);\n insert into mov values (1);\nEND;");
  EXPECT_THROW(q.execute(), DatabaseError);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), "-");
  exec(db, "BEGIN insert into mov values (4); insert into mov values (5); END;");
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), "4,5");
}

TEST_F(TransactionTest, AFailedBlockInsideATransactionRollsBackOnlyItself) {
  db.startTransaction();
  exec(db, "insert into mov values (1)");
  Query q(db);
  q.addLine("BEGIN insert into mov values (2); insert into mov values (1); END;");
  EXPECT_THROW(q.execute(), DatabaseError);
  EXPECT_TRUE(db.inTransaction());
  EXPECT_EQ(PQtransactionStatus(db.handle()), PQTRANS_INTRANS);  // still usable
  exec(db, "BEGIN insert into mov values (3); END;");
  EXPECT_EQ(rows(), "1,3");
  db.rollback();
  EXPECT_EQ(rows(), "-");
}

TEST_F(TransactionTest, WorkCommittedByTheBlockStaysWhenALaterPieceFails) {
  Query q(db);
  q.addLine(
      "BEGIN insert into mov values (1); insert into mov values (2); commit; insert into mov values (3); insert into mov values (1); END;");
  EXPECT_THROW(q.execute(), DatabaseError);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows(), "1,2");
}

TEST_F(TransactionTest, ALoneCallMayCommitInsideTheProcedure) {
  exec(db, "create table if not exists public.data_test_commit (a int)");
  exec(db, "truncate public.data_test_commit");
  exec(db,
       "create or replace procedure public.data_test_grava(p numeric) language plpgsql as $$ "
       "begin insert into public.data_test_commit values (p); commit; end $$");
  Query q(db);
  q.addLine("BEGIN public.data_test_grava(:p); END;");
  q.setFloat("p", 8);
  q.execute();
  EXPECT_EQ(t::scalar(db, "select string_agg(a::text, ',') from public.data_test_commit"), "8");
}

TEST_F(TransactionTest, GuardRollsBackUnlessCommitted) {
  {
    TransactionGuard g(db);
    EXPECT_TRUE(g.ownsTransaction());
    exec(db, "insert into mov values (1)");
  }
  EXPECT_FALSE(db.inTransaction());
  {
    TransactionGuard g(db);
    exec(db, "insert into mov values (2)");
    g.commit();
  }
  db.startTransaction();
  {
    TransactionGuard inner(db);
    EXPECT_FALSE(inner.ownsTransaction());
    exec(db, "insert into mov values (3)");
  }
  EXPECT_TRUE(db.inTransaction());
  db.commit();
  EXPECT_EQ(rows(), "2,3");
}

// ---- lost connection -------------------------------------------------------------------

TEST(DatabaseBrokenConnection, AKilledBackendRaisesAClearError) {
  Database db("Data_Base");
  const int pid = t::backendPid(db);
  t::PgConnPtr admin = t::connectRaw();
  t::execRaw(admin.get(), "select pg_terminate_backend(" + std::to_string(pid) + ")");
  Query q(db);
  q.addLine("select 1 from dual");
  try {
    q.open();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.connectionBroken());
    EXPECT_EQ(e.sqlstate(), "08006");
    const std::string what = e.what();
    // Portuguese for the user, libpq's own words kept for support.
    EXPECT_EQ(e.primary(), "A conexão com o servidor de banco de dados foi perdida.");
    EXPECT_FALSE(e.detail().empty());
    EXPECT_NE(what.find(e.detail()), std::string::npos) << what;
  }
  EXPECT_THROW(q.open(), BrokenConnection);  // and stays so
}

}
