#include "SimulationTransaction.h"

#include "Database.h"
#include "Query.h"

namespace tarvo {

SimulationTransaction::SimulationTransaction(Database& db) : db_(db) {
  if (!db_.inTransaction()) {
    guard_.emplace(db_);
    return;
  }
  Query q(db_);
  q.setSql({QStringLiteral("SAVEPOINT ") + QLatin1String(kSavepoint)});
  q.execute();
}

SimulationTransaction::~SimulationTransaction() {
  if (done_) return;
  try {
    undo();
  } catch (...) {
    // A destructor must not throw: a lost connection has undone everything by itself, and
    // an own transaction left over is rolled back by the guard.
  }
}

void SimulationTransaction::undo() {
  done_ = true;
  if (guard_)
    guard_->rollback();
  else
    rollbackToSavepoint();
}

void SimulationTransaction::rollbackToSavepoint() {
  if (!db_.inTransaction()) return;  // the host's transaction ended meanwhile
  Query q(db_);
  q.setSql({QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1String(kSavepoint)});
  q.execute();
}

}
