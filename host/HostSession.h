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
  // Writes one row per parameter, prefixed "*BDE*", positions 1..n. Values travel as
  // bound parameters.
  void writeHandOver(const std::vector<std::pair<std::string, std::string>>& params);

private:
  PGconn* conn_ = nullptr;
};
