#pragma once
#include "Database.h"

namespace tarvo {

// Starts a transaction unless one is open; rolls back on destruction unless committed.
// When a transaction was already open, it neither commits nor rolls back that one.
class TransactionGuard {
public:
  explicit TransactionGuard(Database& db);
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;
  void commit();
  void rollback();
  bool ownsTransaction() const { return owns_; }

private:
  Database& db_;
  bool owns_ = false;
  bool done_ = false;
};

}
