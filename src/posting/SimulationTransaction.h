#pragma once
#include "TransactionGuard.h"

#include <optional>

namespace tarvo {

class Database;

// The simulation's transaction, always undone. With no transaction open it opens one and
// rolls it back. With one already open (the host's) it joins it behind a savepoint and
// rolls back to that savepoint only, so the simulation undoes its own work and never
// someone else's uncommitted work.
class SimulationTransaction {
public:
  explicit SimulationTransaction(Database& db);
  ~SimulationTransaction();  // undoes what undo() has not; never throws
  SimulationTransaction(const SimulationTransaction&) = delete;
  SimulationTransaction& operator=(const SimulationTransaction&) = delete;

  void undo();
  bool joined() const { return !guard_; }

  static constexpr const char* kSavepoint = "tarvo_simulacao";

private:
  void rollbackToSavepoint();

  Database& db_;
  std::optional<TransactionGuard> guard_;  // set when the transaction is ours
  bool done_ = false;
};

}
