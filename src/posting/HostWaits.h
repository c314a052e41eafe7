#pragma once
#include "PostingRunHost.h"
#include "StatementWait.h"

#include <QString>
#include <memory>

namespace tarvo {

class Database;

// The host's wait cursor while statements run.
class BusyScope {
public:
  explicit BusyScope(PostingRunHost& host) : host_(host) { host_.setBusy(true); }
  ~BusyScope() { host_.setBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  PostingRunHost& host_;
};

// A long statement: the wait cursor, and the host's wait set on the connection (the window's
// progress window, the command's signals) while it runs.
class LongStatement {
public:
  LongStatement(PostingRunHost& host, Database& db, const QString& activity)
      : busy_(host), wait_(host.statementWait(activity)), scope_(db, wait_.get()) {}

private:
  BusyScope busy_;
  std::unique_ptr<StatementWait> wait_;
  StatementWaitScope scope_;
};

// The message the database derives from a failure, as the error dialog shows it; empty when
// the lookup itself fails (the connection may have gone with the run).
QString quietErrorMessage(Database& db, const QString& technical);

}
