#include "TransactionGuard.h"

namespace tarvo {

TransactionGuard::TransactionGuard(Database& db) : db_(db) {
  if (!db_.inTransaction()) {
    db_.startTransaction();
    owns_ = true;
  }
}

TransactionGuard::~TransactionGuard() {
  if (!owns_ || done_) return;
  try {
    db_.rollback();
  } catch (...) {
    // A destructor must not throw; a lost connection has rolled back by itself.
  }
}

void TransactionGuard::commit() {
  done_ = true;
  if (owns_) db_.commit();
}

void TransactionGuard::rollback() {
  done_ = true;
  if (owns_) db_.rollback();
}

}
