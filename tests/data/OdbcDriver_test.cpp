// The ODBC driver against the real server through psqlODBC ("PostgreSQL Unicode"): the same
// statements read the same fields as through libpq, parameters bind by name, the block rules
// and transactions hold the server's real state, errors keep their SQLSTATE and the server's
// words, a cancel stops the statement, and a host's handle is never closed.
#include "DataTestSupport.h"
#include "ScriptedWait.h"
#include "BrokenConnection.h"
#include "DatabaseError.h"
#include "OdbcConnection.h"
#include "SecretMask.h"
#include "StatementCancelled.h"
#include "StatementWait.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <functional>

using namespace tarvo;
namespace t = tarvo::test;
using tarvo::test::ScriptedWait;

namespace {

void exec(Database& db, const QString& sql) {
  Query q(db);
  q.setSql(sql.split(u'\n'));
  q.execute();
}

void openOdbc(Database& db, const std::string& connectionString = t::odbcConnectionString()) {
  ParameterList p;
  p.setLines({QStringLiteral("ODBC CONNECTION=") + QString::fromStdString(connectionString)});
  db.setParams(p);
  db.open();
}

class OdbcDriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The tests of this program share their table and may run in parallel: one at a time.
    t::execRaw(observer.get(), "select pg_advisory_lock(9102)");
    openOdbc(odbc);
    host = t::connectRaw();
    pq.adopt(host.get());
    t::execRaw(observer.get(), "create table if not exists public.odbc_driver_probe (n integer primary key, t text)");
    t::execRaw(observer.get(), "delete from public.odbc_driver_probe");
  }
  void TearDown() override { t::execRaw(observer.get(), "drop table if exists public.odbc_driver_probe"); }

  int rows() { return std::stoi(t::scalarRaw(observer.get(), "select count(*) from public.odbc_driver_probe")); }

  t::PgConnPtr observer = t::connectRaw();
  t::PgConnPtr host;
  Database odbc{QStringLiteral("odbc_test")};
  Database pq{QStringLiteral("libpq_test")};
};

// Every kind of column, null or not, bound parameters of every type among them: what one
// driver reads, the other reads too.
TEST_F(OdbcDriverTest, EveryColumnReadsAsThroughLibpq) {
  const QStringList sql = {
      "select 7::int4 i4, 9000000000::int8 i8, 3::int2 i2, 1.50::numeric(10,2) n, 2.000::numeric n2,",
      "  -0.125::numeric n3, 1.5::float8 f, 0.1::float4 r, true b, false b2,",
      "  date '2024-02-29' d, timestamp '2024-02-29 13:14:15' ts, timestamp '2024-02-29 00:00:00' midnight,",
      "  timestamp '2024-02-29 13:14:15.25' frac, 'Razão Ñandú ✓ 😀'::text txt, 'abc'::varchar(10) vc,",
      "  'ab'::char(4) ch, repeat('ç', 20000) longtext, null::int4 ni, null::numeric nn, null::text nt,",
      "  null::date nd, null::timestamp nts, null::bool nb,",
      "  :inteiro pi, :real pf, :texto pt, :data pd, :momento pts, :nulo pn, :inteiro || '-' || :texto again",
      "from dual"};
  std::vector<std::unique_ptr<Query>> queries;
  for (Database* db : {&pq, &odbc}) {
    auto q = std::make_unique<Query>(*db);
    q->setSql(sql);
    q->setInteger("inteiro", -42);
    q->setFloat("real", 1234.5678);
    q->setString("texto", QStringLiteral("São Paulo ' ?"));
    q->setDate("data", QDate(1999, 12, 31));
    q->setDateTime("momento", QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 123)));
    q->setNull("nulo", ParamType::String);
    q->open();
    queries.push_back(std::move(q));
  }
  const Query& a = *queries[0];
  const Query& b = *queries[1];
  ASSERT_EQ(a.fieldCount(), b.fieldCount());
  ASSERT_EQ(b.recordCount(), 1);
  for (int c = 0; c < a.fieldCount(); ++c) {
    SCOPED_TRACE(a.fieldName(c).toStdString());
    EXPECT_EQ(b.fieldName(c), a.fieldName(c));
    EXPECT_EQ(b.columnKind(c), a.columnKind(c));
    EXPECT_EQ(b.field(c).isNull(), a.field(c).isNull());
    EXPECT_EQ(b.field(c).asString(), a.field(c).asString());
    EXPECT_EQ(b.field(c).value(), a.field(c).value());
  }
  EXPECT_EQ(b.field("longtext").asString().size(), 20000);
  EXPECT_EQ(b.field("PT").asString(), QStringLiteral("São Paulo ' ?"));
  EXPECT_EQ(b.field("again").asString(), QStringLiteral("-42-São Paulo ' ?"));
}

// Many rows come in several fetch blocks, in order, none lost at a block's edge.
TEST_F(OdbcDriverTest, ManyRowsArriveWholeAndInOrder) {
  Query q(odbc);
  q.setSql({"select g n, 'linha ' || g t, g * 0.5 meio from generate_series(1, 2345) g order by g"});
  q.open();
  ASSERT_EQ(q.recordCount(), 2345);
  qint64 sum = 0;
  int expected = 1;
  bool ordered = true;
  for (; !q.eof(); q.next(), ++expected) {
    ordered = ordered && q.field("N").asInteger() == expected &&
              q.field("T").asString() == QStringLiteral("linha %1").arg(expected);
    sum += q.field("N").asInteger();
  }
  EXPECT_TRUE(ordered);
  EXPECT_EQ(sum, 2345LL * 2346 / 2);
  q.moveTo(2344);
  EXPECT_EQ(q.field("MEIO").asString(), QStringLiteral("1172.5"));
}

TEST_F(OdbcDriverTest, TheServerIsReadFromTheDriverAndTheAdapterFollowsIt) {
  auto* c = dynamic_cast<OdbcConnection*>(odbc.connection());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dbmsName(), QStringLiteral("PostgreSQL"));
  EXPECT_EQ(odbc.adapter().dialect(), DialectAdapter::Dialect::PostgreSQL);
  // Oracle's spelling reaches the stand-in rewritten.
  EXPECT_EQ(t::scalar(odbc, "select nvl(null, 'x') || decode(1, 1, 'um', 'outro') from dual"), "xum");
}

// The markers as the driver takes them; the parameter behind each "?" in order.
TEST(OdbcPositionalTest, MarkersBecomeQuestionMarksInTheOrderTheyOccur) {
  using D = DialectAdapter::Dialect;
  struct Case {
    const char* text;
    D dialect;
    int parameters;
    const char* expected;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"select $1, $2, $1 from t", D::PostgreSQL, 2, "select ?, ?, ? from t", {0, 1, 0}},
      {"select '$1', \"$2\", $2 -- $1", D::PostgreSQL, 2, "select '$1', \"$2\", ? -- $1", {1}},
      {"CALL tarvo.pkg$routine($1)", D::PostgreSQL, 1, "CALL tarvo.pkg$routine(?)", {0}},
      {"select $1 from t", D::PostgreSQL, 0, "select $1 from t", {}},
      {"select :a, :B, :A from dual where x = ':a'",
       D::Oracle,
       2,
       "select ?, ?, ? from dual where x = ':a'",
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto p = OdbcConnection::positional(QString::fromUtf8(c.text), c.dialect, c.parameters);
    EXPECT_EQ(p.text, QString::fromUtf8(c.expected));
    EXPECT_EQ(p.order, c.order);
  }
}

// Transactions as the server holds them, blocks all-or-nothing, through the driver's own
// transaction calls.
TEST_F(OdbcDriverTest, TransactionsAndBlocksFollowTheServersState) {
  odbc.startTransaction();
  EXPECT_TRUE(odbc.inTransaction());
  exec(odbc, "insert into public.odbc_driver_probe values (1, 'a')");
  EXPECT_EQ(rows(), 0);  // not committed yet
  odbc.rollback();
  EXPECT_FALSE(odbc.inTransaction());
  EXPECT_EQ(rows(), 0);

  // Outside a transaction: a block of two pieces runs in its own; its failure leaves nothing.
  EXPECT_THROW(exec(odbc,
                    "BEGIN insert into public.odbc_driver_probe values (2, 'b');\n"
                    "insert into public.odbc_driver_probe values (2, 'dup'); END;"),
               DatabaseError);
  EXPECT_FALSE(odbc.inTransaction());
  EXPECT_EQ(rows(), 0);
  exec(odbc,
       "BEGIN insert into public.odbc_driver_probe values (2, 'b');\n"
       "insert into public.odbc_driver_probe values (3, 'c'); END;");
  EXPECT_EQ(rows(), 2);

  // Inside a transaction: the failing block is undone to its savepoint, the rest goes on.
  odbc.startTransaction();
  exec(odbc, "insert into public.odbc_driver_probe values (4, 'd')");
  EXPECT_THROW(exec(odbc,
                    "BEGIN insert into public.odbc_driver_probe values (5, 'e');\n"
                    "insert into public.odbc_driver_probe values (4, 'dup'); END;"),
               DatabaseError);
  EXPECT_TRUE(odbc.inTransaction());
  odbc.commit();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(t::scalarRaw(observer.get(), "select string_agg(t, '' order by n) from public.odbc_driver_probe"), "bcd");

  // A failure outside a block aborts the transaction: commit undoes it and says so.
  odbc.startTransaction();
  exec(odbc, "insert into public.odbc_driver_probe values (6, 'f')");
  EXPECT_THROW(exec(odbc, "insert into public.odbc_driver_probe values (6, 'dup')"), DatabaseError);
  try {
    odbc.commit();
    ADD_FAILURE() << "the commit of an aborted transaction succeeded";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.sqlstate(), "25P02");
  }
  EXPECT_FALSE(odbc.inTransaction());
  EXPECT_EQ(rows(), 3);

  // A savepoint statement of the caller's own makes the transaction usable again.
  odbc.startTransaction();
  exec(odbc, "SAVEPOINT passo");
  EXPECT_THROW(exec(odbc, "select 1/0 from dual"), DatabaseError);
  exec(odbc, "ROLLBACK TO SAVEPOINT passo");
  exec(odbc, "insert into public.odbc_driver_probe values (7, 'g')");
  odbc.commit();
  EXPECT_EQ(rows(), 4);

  // The block's own COMMIT ends the transaction it ran in.
  odbc.startTransaction();
  exec(odbc, "BEGIN insert into public.odbc_driver_probe values (8, 'h'); COMMIT; END;");
  EXPECT_FALSE(odbc.inTransaction());
  EXPECT_EQ(rows(), 5);
}

// The same failure through both drivers: the same SQLSTATE, the same words of the server.
TEST_F(OdbcDriverTest, ErrorsKeepTheirStateAndTheServersWords) {
  const char* statements[] = {"select 1/0 from dual", "select * from tabela_que_nao_existe",
                              "insert into public.odbc_driver_probe values (null, 'x')",
                              "DO $$BEGIN RAISE EXCEPTION 'texto do servidor: ção'; END$$"};
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    std::string state[2], primary[2], detail[2];
    int i = 0;
    for (Database* db : {&pq, &odbc}) {
      try {
        exec(*db, QString::fromUtf8(sql));
        ADD_FAILURE() << "no failure";
      } catch (const DatabaseError& e) {
        state[i] = e.sqlstate();
        primary[i] = e.primary();
        detail[i] = e.detail();
      }
      ++i;
    }
    EXPECT_FALSE(state[0].empty());
    EXPECT_EQ(state[1], state[0]);
    EXPECT_EQ(primary[1], primary[0]);
    EXPECT_EQ(detail[1], detail[0]);
  }
}

TEST_F(OdbcDriverTest, ALostConnectionIsABrokenConnection) {
  const std::string pid = t::scalar(odbc, "select pg_backend_pid()").toStdString();
  t::execRaw(observer.get(), "select pg_terminate_backend(" + pid + ")");
  try {
    exec(odbc, "select 1 from dual");
    ADD_FAILURE() << "the statement ran on a terminated session";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.connectionBroken()) << e.what();
  }
}

// SQLCancel from the waiting thread stops the statement; what it had done is undone.
TEST_F(OdbcDriverTest, ACancelStopsTheStatementAndItsBlock) {
  ScriptedWait wait;
  wait.onWait = [&](StatementInFlight& s) {
    if (wait.waits > 5) {
      wait.cancelAsked = true;
      s.cancel();
    }
  };
  StatementWaitScope scope(odbc, &wait);
  try {
    exec(odbc,
         "BEGIN insert into public.odbc_driver_probe values (1, 'a');\n"
         "insert into public.odbc_driver_probe select 2, 'b' from pg_sleep(30); END;");
    ADD_FAILURE() << "the statement was not cancelled";
  } catch (const StatementCancelled& e) {
    EXPECT_EQ(e.sqlstate(), "57014");
  }
  EXPECT_FALSE(odbc.inTransaction());
  EXPECT_EQ(rows(), 0);
  // The connection serves the next statement; a wait without a cancel gives the result.
  ScriptedWait quiet;
  StatementWaitScope again(odbc, &quiet);
  EXPECT_EQ(t::scalar(odbc, "select 42 from pg_sleep(0.2)"), "42");
  EXPECT_GT(quiet.waits, 0);
}

// A host's connection is used and given back: open, with its autocommit as it was.
TEST_F(OdbcDriverTest, AnAdoptedHandleIsNeverClosed) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_SUCCESS);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
  const std::string cs = t::odbcConnectionString();
  ASSERT_TRUE(SQL_SUCCEEDED(
      SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
  {
    Database adopted(QStringLiteral("host_odbc"));
    adopted.adoptOdbc(dbc);
    EXPECT_TRUE(adopted.isAdopted());
    EXPECT_EQ(adopted.handle(), nullptr);  // no libpq handle behind it
    adopted.startTransaction();
    exec(adopted, "insert into public.odbc_driver_probe values (1, 'a')");
  }  // dropped inside its transaction: rolled back, not closed
  EXPECT_EQ(rows(), 0);
  SQLUINTEGER autocommit = 0;
  SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr);
  EXPECT_EQ(autocommit, SQLUINTEGER(SQL_AUTOCOMMIT_ON));
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_SUCCESS);
  EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"select 1", SQL_NTS)));
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// A refused connection string never shows its password, in any of its spellings.
TEST_F(OdbcDriverTest, AFailedConnectionNeverShowsThePassword) {
  const std::string spellings[] = {";PWD=segredo123", ";pwd = segredo123", ";PWD={segredo123;x}"};
  for (const std::string& pwd : spellings) {
    SCOPED_TRACE(pwd);
    Database db(QStringLiteral("refused"));
    try {
      openOdbc(db, "Driver={PostgreSQL Unicode};Servername=/nonexistent;Port=1;Database=tarvo;UID=u" + pwd);
      ADD_FAILURE() << "connected";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).find("segredo123"), std::string::npos) << e.what();
      EXPECT_EQ(e.sqlstate().substr(0, 2), "08");
    }
    EXPECT_EQ(SecretMask::masked(QString::fromStdString("DSN=x;UID=u" + pwd + ";Port=1")).indexOf("segredo123"), -1);
  }
}

}
