#pragma once
// A host's session in a test, through the driver the run uses: a libpq connection, or an
// ODBC connection handle (psqlODBC) on the same cluster. Statements are plain PostgreSQL.
#include "TestEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvo {
class Database;
}

namespace tarvo::test {

class TestSession {
public:
  // A new session through the run's driver (odbcDriver()), or the one given.
  static std::unique_ptr<TestSession> connect(const std::string& user = "tarvo");
  static std::unique_ptr<TestSession> connectOdbc(const std::string& user = "tarvo");
  explicit TestSession(PgConnPtr conn);
  // Another's libpq connection, left open.
  explicit TestSession(PGconn* borrowed);
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  bool isOdbc() const { return dbc_ != nullptr; }
  // What DBSync receives: the PGconn* or the SQLHDBC.
  void* handle() const;
  PGconn* pgconn() const { return pg_; }
  bool usable() const;

  // Runs one statement; throws std::runtime_error with the server's words on failure.
  // "begin", "commit" and "rollback" go through the driver's transaction calls on ODBC.
  void exec(const std::string& sql);
  // The first column of the first row ("" for none or null).
  std::string scalar(const std::string& sql);
  // Every row, each column as text ("" for null).
  std::vector<std::vector<std::string>> rows(const std::string& sql);
  bool inTransaction() const;
  // Asked of the server once: later asks may come while the library has a statement in
  // flight on this session, which a driver holding one statement at a time would make wait.
  int backendPid();
  // The library's connection adopts this session (what a host's DBSync hands over).
  void handTo(Database& db) const;

private:
  TestSession() = default;
  PgConnPtr owned_;
  PGconn* pg_ = nullptr;
  void* env_ = nullptr;
  void* dbc_ = nullptr;
  int pid_ = 0;
};

// The raw helpers, on a session of either driver.
inline void execRaw(TestSession* session, const std::string& sql) { session->exec(sql); }
inline std::string scalarRaw(TestSession* session, const std::string& sql) { return session->scalar(sql); }

}
