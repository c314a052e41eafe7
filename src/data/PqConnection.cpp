#include "PqConnection.h"

#include "BrokenConnection.h"
#include "DatabaseError.h"
#include "PgValueCodec.h"
#include "StatementCancelled.h"
#include "StatementWait.h"

#include <string>

namespace tarvo {

namespace {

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

PqConnection::~PqConnection() {
  if (conn_ && !adopted_) PQfinish(conn_);
}

void PqConnection::raise(PGconn* conn, const PGresult* r) {
  const ClientEncoding encoding = encodingForMessages(conn);
  if (PQstatus(conn) == CONNECTION_BAD) throw BrokenConnection(utf8(encoding, PQerrorMessage(conn)));
  if (!r) throw DatabaseError(utf8(encoding, PQerrorMessage(conn)), "");
  std::string primary = field(encoding, r, PG_DIAG_MESSAGE_PRIMARY);
  if (primary.empty()) primary = utf8(encoding, PQresultErrorMessage(r));
  throw DatabaseError(primary, field(encoding, r, PG_DIAG_SQLSTATE), field(encoding, r, PG_DIAG_MESSAGE_DETAIL),
                      field(encoding, r, PG_DIAG_MESSAGE_HINT), field(encoding, r, PG_DIAG_CONSTRAINT_NAME));
}

void PqConnection::command(const char* sql) {
  PgResultPtr r(PQexec(conn_, sql));
  if (!r || !succeeded(r.get())) raise(conn_, r.get());
}

bool PqConnection::inTransaction() const {
  const auto s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void PqConnection::setSavepoint(const char* name) { command((std::string("SAVEPOINT ") + name).c_str()); }

void PqConnection::releaseSavepoint(const char* name) { command((std::string("RELEASE SAVEPOINT ") + name).c_str()); }

void PqConnection::rollbackToSavepoint(const char* name) {
  command((std::string("ROLLBACK TO SAVEPOINT ") + name).c_str());
}

void PqConnection::rollbackQuietly() { quietly(conn_, "ROLLBACK"); }

void PqConnection::rollbackToSavepointQuietly(const char* name) {
  quietly(conn_, std::string("ROLLBACK TO SAVEPOINT ") + name);
  quietly(conn_, std::string("RELEASE SAVEPOINT ") + name);
}

PgResultPtr PqConnection::exchange(const QByteArray& sql, int n, const ParamType* types, const char* const* values,
                                   StatementWait* wait) {
  Oid oids[16];
  std::vector<Oid> more;
  Oid* typeOids = oids;
  if (n > 16) {
    more.resize(size_t(n));
    typeOids = more.data();
  }
  for (int k = 0; k < n; ++k) typeOids[k] = PgValueCodec::parameterOid(types[k]);
  PgResultPtr r;
  if (!wait) {
    r.reset(PQexecParams(conn_, sql.constData(), n, typeOids, values, nullptr, nullptr, 0));
  } else {
    if (!PQsendQueryParams(conn_, sql.constData(), n, typeOids, values, nullptr, nullptr, 0)) raise(conn_, nullptr);
    Flight flight(conn_);
    while (!flight.poll()) wait->wait(flight);
    r = flight.collect();
    // Only our own cancel is a cancel; a statement timeout or a DBA's is the server's error.
    if (flight.cancelSent() && cancelledByServer(r.get())) {
      const ClientEncoding encoding = encodingForMessages(conn_);
      throw StatementCancelled(field(encoding, r.get(), PG_DIAG_MESSAGE_PRIMARY));
    }
  }
  if (!r || !succeeded(r.get())) raise(conn_, r.get());
  return r;
}

}
