#include "StatementExecutor.h"

#include "BrokenConnection.h"
#include "UnboundParameter.h"
#include "PgValueCodec.h"

#include <vector>

namespace tarvo {

namespace {

constexpr const char* kSavepoint = "tarvo_block";

bool succeeded(const PGresult* r) {
  const auto st = PQresultStatus(r);
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
}

std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

// Pieces from i up to the next COMMIT / ROLLBACK or the end.
size_t runLength(const std::vector<AdaptedStatement>& pieces, size_t i) {
  size_t n = 0;
  using K = AdaptedStatement::Kind;
  while (i + n < pieces.size() && pieces[i + n].kind != K::Commit && pieces[i + n].kind != K::Rollback) ++n;
  return n;
}

void quietly(PGconn* conn, const std::string& sql) { PQclear(PQexec(conn, sql.c_str())); }

}

void StatementExecutor::raise(PGconn* conn, const PGresult* r) {
  if (PQstatus(conn) == CONNECTION_BAD) throw BrokenConnection(PQerrorMessage(conn));
  if (!r) throw DatabaseError(PQerrorMessage(conn), "");
  std::string primary = field(r, PG_DIAG_MESSAGE_PRIMARY);
  if (primary.empty()) primary = PQresultErrorMessage(r);
  throw DatabaseError(primary, field(r, PG_DIAG_SQLSTATE), field(r, PG_DIAG_MESSAGE_DETAIL),
                      field(r, PG_DIAG_MESSAGE_HINT), field(r, PG_DIAG_CONSTRAINT_NAME));
}

void StatementExecutor::command(PGconn* conn, const char* sql) {
  PgResultPtr r(PQexec(conn, sql));
  if (!r || !succeeded(r.get())) raise(conn, r.get());
}

bool StatementExecutor::inTransaction(PGconn* conn) {
  if (!conn) return false;
  const auto s = PQtransactionStatus(conn);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

PgResultPtr StatementExecutor::run(const AdaptedStatement& statement) {
  const int n = int(statement.paramNames.size());
  std::vector<Oid> types(n);
  std::vector<QByteArray> texts(n);
  std::vector<const char*> values(n, nullptr);
  for (int k = 0; k < n; ++k) {
    const BoundValue* v = lookup_(statement.paramNames[k]);
    if (!v) throw UnboundParameter("Nenhum valor foi atribuído ao parâmetro :" + statement.paramNames[k].toStdString() + " da instrução.");
    types[k] = PgValueCodec::parameterOid(v->type);
    if (v->isNull) continue;
    texts[k] = PgValueCodec::formatParameter(*v);
    values[k] = texts[k].constData();
  }
  const QByteArray sql = statement.text.toUtf8();
  PgResultPtr r(PQexecParams(conn_, sql.constData(), n, types.data(), values.data(), nullptr,
                             nullptr, 0));
  if (!r || !succeeded(r.get())) raise(conn_, r.get());
  return r;
}

PgResultPtr StatementExecutor::runBatch(const AdaptedBatch& batch) {
  if (!batch.isBlock) return run(batch.statements.front());
  runBlock(batch);
  return nullptr;
}

void StatementExecutor::runPiece(const std::vector<AdaptedStatement>& pieces, size_t i,
                                 bool& ownTransaction, bool& savepoint) {
  using K = AdaptedStatement::Kind;
  const AdaptedStatement& piece = pieces[i];
  if (piece.kind == K::Commit || piece.kind == K::Rollback) {
    // As in Oracle, the block's COMMIT / ROLLBACK ends the whole transaction.
    if (inTransaction(conn_)) command(conn_, piece.kind == K::Commit ? "COMMIT" : "ROLLBACK");
    ownTransaction = savepoint = false;
    return;
  }
  if (!inTransaction(conn_) && runLength(pieces, i) > 1) {
    command(conn_, "BEGIN");
    ownTransaction = true;
  }
  run(piece);
}

void StatementExecutor::runBlock(const AdaptedBatch& batch) {
  bool ownTransaction = false, savepoint = false;
  if (inTransaction(conn_)) {
    command(conn_, (std::string("SAVEPOINT ") + kSavepoint).c_str());
    savepoint = true;
  }
  try {
    for (size_t i = 0; i < batch.statements.size(); ++i) runPiece(batch.statements, i, ownTransaction, savepoint);
    if (ownTransaction) command(conn_, "COMMIT");
    else if (savepoint) command(conn_, (std::string("RELEASE SAVEPOINT ") + kSavepoint).c_str());
  } catch (...) {
    undoBlock(ownTransaction, savepoint);
    throw;
  }
}

void StatementExecutor::undoBlock(bool ownTransaction, bool savepoint) {
  if (PQstatus(conn_) == CONNECTION_BAD) return;
  if (ownTransaction) {
    quietly(conn_, "ROLLBACK");
  } else if (savepoint) {
    quietly(conn_, std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    quietly(conn_, std::string("RELEASE SAVEPOINT ") + kSavepoint);
  }
}

}
