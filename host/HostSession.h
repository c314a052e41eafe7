#pragma once
#include <libpq-fe.h>
#include <string>
#include <utility>
#include <vector>

// The host's own database session: it connects, and writes the hand-over rows through the
// same session whose handle it passes to the library.
class HostSession {
public:
  explicit HostSession(const std::string& conninfo);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  PGconn* handle() const { return conn_; }
  // What the ERP does at its own login: enable the role, the NLS settings and the
  // session's company. The library relies on an adopted session having them.
  void prepareErpSession(const std::string& company);
  // Writes one row per parameter, prefixed "*BDE*", positions 1..n. Values travel as
  // bound parameters.
  void writeHandOver(const std::vector<std::pair<std::string, std::string>>& params);

private:
  void exec(const char* sql, const std::vector<std::string>& values = {}, const char* failure = "host session");
  PGconn* conn_ = nullptr;
};
