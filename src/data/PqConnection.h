#pragma once
#include "Connection.h"

#include <libpq-fe.h>

namespace tarvo {

// The libpq driver: a PGconn* of our own (closed with us) or a host's (never closed by us).
class PqConnection final : public Connection {
public:
  PqConnection(PGconn* conn, bool adopted) : conn_(conn), adopted_(adopted) {}
  ~PqConnection() override;
  PqConnection(const PqConnection&) = delete;
  PqConnection& operator=(const PqConnection&) = delete;

  PGconn* handle() const { return conn_; }

  Driver driver() const override { return Driver::Libpq; }
  DialectAdapter::Dialect dialect() const override { return DialectAdapter::Dialect::PostgreSQL; }
  ClientEncoding encoding() const override { return ClientEncoding::of(conn_); }
  void* nativeHandle() const override { return conn_; }
  bool adopted() const override { return adopted_; }

  PgResultPtr exchange(const QByteArray& sql, int n, const ParamType* types, const char* const* values,
                       StatementWait* wait) override;
  void begin() override { command("BEGIN"); }
  void commit() override { command("COMMIT"); }
  void rollback() override { command("ROLLBACK"); }
  bool inTransaction() const override;
  bool transactionFailed() const override { return PQtransactionStatus(conn_) == PQTRANS_INERROR; }
  void setSavepoint(const char* name) override;
  void releaseSavepoint(const char* name) override;
  void rollbackToSavepoint(const char* name) override;
  void rollbackQuietly() override;
  void rollbackToSavepointQuietly(const char* name) override;
  bool broken() const override { return PQstatus(conn_) == CONNECTION_BAD; }

  // A parameterless command.
  void command(const char* sql);
  [[noreturn]] static void raise(PGconn* conn, const PGresult* result);

private:
  PGconn* conn_;
  bool adopted_;
};

}
