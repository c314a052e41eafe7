#pragma once
#include <libpq-fe.h>
#include <memory>
#include <string>

namespace tarvo::test {

// The role password every test hands the library or tarvo-post (the stand-in never checks it;
// the library refuses to run without one).
inline constexpr char kRolePassword[] = "ROLEPASSWORDFORTESTS000000001";

// Points PG* at this build tree's throwaway cluster (unless already set) and makes Qt
// run offscreen. Called by both test mains before anything else.
void prepareEnvironment();

// The cluster's socket folder and database, for tests that connect by themselves.
std::string connectionString(const std::string& user = "tarvo");

// The driver the library's connection goes through in this run: TARVO_TEST_DRIVER=odbc
// (CTest's second registration of the database tests) or libpq.
bool odbcDriver();
// The same cluster through the PostgreSQL ODBC driver ("PostgreSQL Unicode"), with the
// options the library expects of psqlODBC: booleans as booleans, and no rollback of its own
// after a failure (the server's transaction state stays the one the library reads).
std::string odbcConnectionString(const std::string& user = "tarvo");

struct PgConnCloser {
  void operator()(PGconn* c) const {
    if (c) PQfinish(c);
  }
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnCloser>;

// A raw libpq connection for fixtures; throws std::runtime_error when it cannot connect.
PgConnPtr connectRaw(const std::string& user = "tarvo");

// Test programs that change the demo database's shared rows hold this advisory lock while
// they do: they may run in parallel, and one at a time is what keeps their counts true.
inline constexpr char kDemoDatabaseLock[] = "select pg_advisory_lock(9101)";
// A connection of its own that holds that lock until it is closed.
PgConnPtr holdDemoDatabase();

// A test suite's companies in the demo database, for as long as it lives: the demo database
// held, the fixture's rows removed (left over by a run that died) and written, and removed
// again at the end. Made in SetUpTestSuite, released in TearDownTestSuite.
class DemoFixture {
public:
  DemoFixture(const char* fixture, const char* removal);
  ~DemoFixture();
  DemoFixture(const DemoFixture&) = delete;
  DemoFixture& operator=(const DemoFixture&) = delete;

private:
  const char* removal_;
  PgConnPtr hold_;
};

// The routine never writes an unbalanced journal entry by itself: while this lives, the
// credit lines of one journal entry (company, chave) are written 1,00 short.
class UnbalancedEntry {
public:
  UnbalancedEntry(const std::string& name, int company, int chave);
  ~UnbalancedEntry();
  UnbalancedEntry(const UnbalancedEntry&) = delete;
  UnbalancedEntry& operator=(const UnbalancedEntry&) = delete;

private:
  std::string name_;
};

// Runs SQL on a raw connection; throws std::runtime_error with the server's message on failure.
void execRaw(PGconn* conn, const std::string& sql);
// Writes one row of the session table (the host's hand-over), values bound as parameters.
void insertSessionRow(PGconn* conn, const std::string& name, const std::string& value, int position);

// Runs a query and returns the first column of the first row as text ("" for no row or null).
std::string scalarRaw(PGconn* conn, const std::string& sql);

}
