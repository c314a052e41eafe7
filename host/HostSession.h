#pragma once
#include <libpq-fe.h>
#include <string>
#include <utility>
#include <vector>

// The host's own database session: it connects (libpq, or ODBC when given an ODBC connection
// string), and writes the hand-over rows through the same session whose handle it passes to
// the library.
class HostSession {
public:
  // odbc empty: libpq with conninfo; otherwise ODBC with that connection string.
  explicit HostSession(const std::string& conninfo, const std::string& odbc = {});
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // The PGconn* or the SQLHDBC, as DBSync takes it.
  void* handle() const { return odbc_ ? odbc_ : static_cast<void*>(conn_); }
  bool isOdbc() const { return odbc_ != nullptr; }
  PGconn* pgconn() const { return conn_; }
  // What the ERP does at its own login: enable the role, the NLS settings and the
  // session's company. The library relies on an adopted session having them.
  void prepareErpSession(const std::string& company);
  // Writes one row per parameter, prefixed "*BDE*", positions 1..n. Values travel as
  // bound parameters.
  void writeHandOver(const std::vector<std::pair<std::string, std::string>>& params);
  // The server and the user, as the session's driver reports them.
  std::string serverName() const;
  std::string userName() const;

private:
  void exec(const char* sql, const std::vector<std::string>& values = {}, const char* failure = "host session");
  void execOdbc(const char* sql, const std::vector<std::string>& values, const char* failure);
  PGconn* conn_ = nullptr;
  void* env_ = nullptr;
  void* odbc_ = nullptr;
};
