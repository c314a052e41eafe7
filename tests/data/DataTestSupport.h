#pragma once
// Shared pieces of the data-layer tests: a connection of our own on the test cluster and
// small helpers to look at the server from a second, independent connection.
#include "Database.h"
#include "Query.h"
#include "StatementLog.h"
#include "TestEnvironment.h"

#include <QString>

namespace tarvo::test {

// Captures the statement log for one scope.
class LogCapture {
public:
  LogCapture() { StatementLog::instance().startCapture(); }
  ~LogCapture() { StatementLog::instance().takeCaptured(); }
  std::vector<StatementLogEntry> entries() const { return StatementLog::instance().captured(); }
};

inline QString scalar(Database& db, const QString& sql) {
  Query q(db);
  q.addLine(sql);
  q.open();
  return q.field(0).asString();
}

inline int backendPid(Database& db) { return scalar(db, QStringLiteral("select pg_backend_pid()")).toInt(); }

}
