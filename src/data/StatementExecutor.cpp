#include "StatementExecutor.h"

#include "ClientEncoding.h"
#include "PgValueCodec.h"
#include "StatementCancelled.h"
#include "UnboundParameter.h"

#include <vector>

namespace tarvo {

namespace {

constexpr const char* kSavepoint = "tarvo_block";

// Pieces from i up to the next COMMIT / ROLLBACK or the end.
size_t runLength(const std::vector<AdaptedStatement>& pieces, size_t i) {
  size_t n = 0;
  using K = AdaptedStatement::Kind;
  while (i + n < pieces.size() && pieces[i + n].kind != K::Commit && pieces[i + n].kind != K::Rollback) ++n;
  return n;
}

}

PgResultPtr StatementExecutor::run(const AdaptedStatement& statement) {
  const ClientEncoding encoding = conn_.encoding();
  const int n = int(statement.paramNames.size());
  std::vector<ParamType> types(n);
  std::vector<QByteArray> texts(n);
  std::vector<const char*> values(n, nullptr);
  for (int k = 0; k < n; ++k) {
    const BoundValue* v = lookup_(statement.paramNames[k]);
    if (!v)
      throw UnboundParameter("Nenhum valor foi atribuído ao parâmetro :" + statement.paramNames[k].toStdString() +
                             " da instrução.");
    types[k] = v->type;
    if (v->isNull) continue;
    texts[k] = v->type == ParamType::String ? encoding.encode(v->value.toString()) : PgValueCodec::formatParameter(*v);
    values[k] = texts[k].constData();
  }
  const QByteArray sql = encoding.encode(statement.text);
  if (wait_ && wait_->cancelRequested()) throw StatementCancelled();
  return conn_.exchange(sql, n, types.data(), values.data(), wait_);
}

// The block's own commit, unless the wait asked for a cancel before it went out.
void StatementExecutor::commitUnlessCancelled() {
  if (wait_ && wait_->cancelRequested()) throw StatementCancelled();
  conn_.commit();
}

PgResultPtr StatementExecutor::runBatch(const AdaptedBatch& batch) {
  if (!batch.isBlock) return run(batch.statements.front());
  runBlock(batch);
  return nullptr;
}

void StatementExecutor::runPiece(const std::vector<AdaptedStatement>& pieces, size_t i, bool& ownTransaction,
                                 bool& savepoint) {
  using K = AdaptedStatement::Kind;
  const AdaptedStatement& piece = pieces[i];
  if (piece.kind == K::Commit || piece.kind == K::Rollback) {
    // As in Oracle, the block's COMMIT / ROLLBACK ends the whole transaction.
    if (conn_.inTransaction()) {
      if (piece.kind == K::Commit)
        commitUnlessCancelled();
      else
        conn_.rollback();
    }
    ownTransaction = savepoint = false;
    return;
  }
  if (!conn_.inTransaction() && runLength(pieces, i) > 1) {
    conn_.begin();
    ownTransaction = true;
  }
  run(piece);
}

void StatementExecutor::runBlock(const AdaptedBatch& batch) {
  bool ownTransaction = false, savepoint = false;
  if (conn_.inTransaction()) {
    conn_.setSavepoint(kSavepoint);
    savepoint = true;
  }
  try {
    for (size_t i = 0; i < batch.statements.size(); ++i) runPiece(batch.statements, i, ownTransaction, savepoint);
    if (ownTransaction)
      commitUnlessCancelled();
    else if (savepoint)
      conn_.releaseSavepoint(kSavepoint);
  } catch (...) {
    undoBlock(ownTransaction, savepoint);
    throw;
  }
}

void StatementExecutor::undoBlock(bool ownTransaction, bool savepoint) {
  if (conn_.broken()) return;
  if (ownTransaction)
    conn_.rollbackQuietly();
  else if (savepoint)
    conn_.rollbackToSavepointQuietly(kSavepoint);
}

}
