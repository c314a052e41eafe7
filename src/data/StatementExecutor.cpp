#include "StatementExecutor.h"

#include "BrokenConnection.h"
#include "ClientEncoding.h"
#include "DatabaseError.h"
#include "StatementCancelled.h"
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

// The server's texts come in the connection's encoding; ours are UTF-8.
ClientEncoding encodingForMessages(PGconn* conn) {
  try {
    return ClientEncoding::of(conn);
  } catch (const std::exception&) {
    return ClientEncoding();
  }
}

std::string utf8(const ClientEncoding& encoding, const char* text) {
  return text ? encoding.decode(text).toStdString() : std::string();
}

std::string field(const ClientEncoding& encoding, const PGresult* r, int code) {
  return utf8(encoding, PQresultErrorField(r, code));
}

// Pieces from i up to the next COMMIT / ROLLBACK or the end.
size_t runLength(const std::vector<AdaptedStatement>& pieces, size_t i) {
  size_t n = 0;
  using K = AdaptedStatement::Kind;
  while (i + n < pieces.size() && pieces[i + n].kind != K::Commit && pieces[i + n].kind != K::Rollback) ++n;
  return n;
}

void quietly(PGconn* conn, const std::string& sql) { PQclear(PQexec(conn, sql.c_str())); }

// The statement between PQsendQueryParams and its last result. If the wait ends early (it
// threw), the statement is cancelled and its answer drained, so the connection is free again.
class Flight : public StatementInFlight {
public:
  explicit Flight(PGconn* conn) : conn_(conn) {}
  ~Flight() override {
    if (collected_) return;
    if (!poll()) cancel();
    while (PGresult* r = PQgetResult(conn_)) PQclear(r);
  }
  int socket() const override { return PQsocket(conn_); }
  bool poll() override { return !PQconsumeInput(conn_) || !PQisBusy(conn_); }
  void cancel() override {
    if (cancelSent_) return;
    cancelSent_ = true;
    if (PGcancel* c = PQgetCancel(conn_)) {
      char error[256];
      PQcancel(c, error, sizeof error);  // a failed request leaves the statement to end by itself
      PQfreeCancel(c);
    }
  }
  bool cancelSent() const override { return cancelSent_; }

  // Every result of the statement, as PQexec gathers them: the first error stands, else the last.
  PgResultPtr collect() {
    collected_ = true;
    PgResultPtr kept;
    while (PGresult* r = PQgetResult(conn_)) {
      if (kept && PQresultStatus(kept.get()) == PGRES_FATAL_ERROR)
        PQclear(r);
      else
        kept.reset(r);
    }
    return kept;
  }

private:
  PGconn* conn_;
  bool cancelSent_ = false;
  bool collected_ = false;
};

bool cancelledByServer(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state && std::string(state) == StatementCancelled::kSqlState;
}

}

void StatementExecutor::raise(PGconn* conn, const PGresult* r) {
  const ClientEncoding encoding = encodingForMessages(conn);
  if (PQstatus(conn) == CONNECTION_BAD) throw BrokenConnection(utf8(encoding, PQerrorMessage(conn)));
  if (!r) throw DatabaseError(utf8(encoding, PQerrorMessage(conn)), "");
  std::string primary = field(encoding, r, PG_DIAG_MESSAGE_PRIMARY);
  if (primary.empty()) primary = utf8(encoding, PQresultErrorMessage(r));
  throw DatabaseError(primary, field(encoding, r, PG_DIAG_SQLSTATE), field(encoding, r, PG_DIAG_MESSAGE_DETAIL),
                      field(encoding, r, PG_DIAG_MESSAGE_HINT), field(encoding, r, PG_DIAG_CONSTRAINT_NAME));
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
  const ClientEncoding encoding = ClientEncoding::of(conn_);
  const int n = int(statement.paramNames.size());
  std::vector<Oid> types(n);
  std::vector<QByteArray> texts(n);
  std::vector<const char*> values(n, nullptr);
  for (int k = 0; k < n; ++k) {
    const BoundValue* v = lookup_(statement.paramNames[k]);
    if (!v)
      throw UnboundParameter("Nenhum valor foi atribuído ao parâmetro :" + statement.paramNames[k].toStdString() +
                             " da instrução.");
    types[k] = PgValueCodec::parameterOid(v->type);
    if (v->isNull) continue;
    texts[k] = v->type == ParamType::String ? encoding.encode(v->value.toString()) : PgValueCodec::formatParameter(*v);
    values[k] = texts[k].constData();
  }
  const QByteArray sql = encoding.encode(statement.text);
  PgResultPtr r = exchange(sql, n, types.data(), values.data());
  if (!r || !succeeded(r.get())) raise(conn_, r.get());
  return r;
}

PgResultPtr StatementExecutor::exchange(const QByteArray& sql, int n, const Oid* types, const char* const* values) {
  if (!wait_) return PgResultPtr(PQexecParams(conn_, sql.constData(), n, types, values, nullptr, nullptr, 0));
  if (wait_->cancelRequested()) throw StatementCancelled();
  if (!PQsendQueryParams(conn_, sql.constData(), n, types, values, nullptr, nullptr, 0)) raise(conn_, nullptr);
  Flight flight(conn_);
  while (!flight.poll()) wait_->wait(flight);
  PgResultPtr r = flight.collect();
  // Only our own cancel is a cancel; a statement timeout or a DBA's is the server's error.
  if (flight.cancelSent() && cancelledByServer(r.get())) {
    const ClientEncoding encoding = encodingForMessages(conn_);
    throw StatementCancelled(field(encoding, r.get(), PG_DIAG_MESSAGE_PRIMARY));
  }
  return r;
}

// The block's own commit, unless the wait asked for a cancel before it went out.
void StatementExecutor::commitUnlessCancelled() {
  if (wait_ && wait_->cancelRequested()) throw StatementCancelled();
  command(conn_, "COMMIT");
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
    if (inTransaction(conn_)) {
      if (piece.kind == K::Commit)
        commitUnlessCancelled();
      else
        command(conn_, "ROLLBACK");
    }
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
    if (ownTransaction)
      commitUnlessCancelled();
    else if (savepoint)
      command(conn_, (std::string("RELEASE SAVEPOINT ") + kSavepoint).c_str());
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
