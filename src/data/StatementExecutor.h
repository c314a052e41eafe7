#pragma once
#include "BoundValue.h"
#include "Connection.h"
#include "DialectAdapter.h"
#include "PgResultPtr.h"
#include "StatementWait.h"

#include <functional>

namespace tarvo {

// Runs adapted statements on one live connection (any driver), parameters typed and bound by
// name. A block runs all-or-nothing:
//  - inside an open transaction, behind a savepoint that a failure rolls back to;
//  - with none open, a run of two or more pieces inside a transaction of its own (rolled
//    back on failure, committed at the end or by the block's own COMMIT). A lone piece runs
//    by itself: one statement is atomic anyway, and a procedure that commits inside can
//    only run outside an explicit transaction.
// Failures raise DatabaseError, or BrokenConnection when the connection is gone; a
// parameter without a value raises UnboundParameter before anything is sent.
// With a StatementWait, each statement (each piece of a block) is sent asynchronously and the
// wait runs until its answer is in; a statement the wait cancelled raises StatementCancelled,
// and once the wait asked for a cancel, no further piece is sent and no COMMIT either.
class StatementExecutor {
public:
  using Lookup = std::function<const BoundValue*(const QString& upperName)>;
  StatementExecutor(Connection& conn, Lookup lookup, StatementWait* wait = nullptr)
      : conn_(conn), lookup_(std::move(lookup)), wait_(wait) {}

  PgResultPtr run(const AdaptedStatement& statement);
  // Runs a whole batch; the result of a single statement is handed back (null for blocks).
  PgResultPtr runBatch(const AdaptedBatch& batch);

private:
  void commitUnlessCancelled();
  void runBlock(const AdaptedBatch& batch);
  void undoBlock(bool ownTransaction, bool savepoint);
  void runPiece(const std::vector<AdaptedStatement>& pieces, size_t i, bool& ownTransaction, bool& savepoint);

  Connection& conn_;
  Lookup lookup_;
  StatementWait* wait_;
};

}
