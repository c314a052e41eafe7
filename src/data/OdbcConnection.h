#pragma once
#include "Connection.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

namespace tarvo {

// The ODBC driver (unixODBC): a connection of our own, opened from a connection string, or
// a host's SQLHDBC (never disconnected or freed by us; its autocommit setting is put back).
// The server's kind comes from SQL_DBMS_NAME: PostgreSQL gets the adapted texts, Oracle the
// texts as written. Parameters go out as "?" markers in the order they occur. Results are
// fetched in blocks into bound column arrays and held as a PGresult with the server's text
// forms (ISO dates, "." decimals) and the type OIDs that match the ODBC types, so fields read
// as through libpq. Transactions through the driver's API (autocommit off, SQLEndTran);
// savepoints as statements. With a wait, the statement runs on a worker thread while the
// caller waits, and a cancel is SQLCancel from the waiting thread (psqlODBC has no
// asynchronous mode: SQL_ASYNC_MODE is SQL_AM_NONE).
class OdbcConnection final : public Connection {
public:
  // DatabaseError (SQLSTATE of the failure, 08001 when the driver gives none) when the
  // connection cannot be made; the text never holds the password.
  static std::unique_ptr<OdbcConnection> open(const QString& connectionString, const QString& user,
                                              const QString& password);
  static std::unique_ptr<OdbcConnection> adopt(void* hdbc);
  // A connection handle the driver manager gave out; any other pointer is not read.
  static bool isOdbcHandle(void* handle);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // The server as SQL_DBMS_NAME names it.
  const QString& dbmsName() const { return dbmsName_; }

  Driver driver() const override { return Driver::Odbc; }
  DialectAdapter::Dialect dialect() const override { return dialect_; }
  ClientEncoding encoding() const override { return ClientEncoding(); }  // UTF-8 both ways
  void* nativeHandle() const override { return dbc_; }
  bool adopted() const override { return adopted_; }

  PgResultPtr exchange(const QByteArray& sql, int n, const ParamType* types, const char* const* values,
                       StatementWait* wait) override;
  void begin() override;
  void commit() override { endTransaction(true); }
  void rollback() override { endTransaction(false); }
  // Autocommit off, as the handle says: a host sharing it may have changed it meanwhile.
  bool inTransaction() const override;
  bool transactionFailed() const override;
  void setSavepoint(const char* name) override;
  void releaseSavepoint(const char* name) override;
  void rollbackToSavepoint(const char* name) override;
  void rollbackQuietly() override;
  void rollbackToSavepointQuietly(const char* name) override;
  bool broken() const override { return broken_; }

  // Texts with "$n" (PostgreSQL) or ":name" (Oracle) markers as the driver takes them: each
  // marker a "?", and for each "?" the parameter (0-based) it stands for.
  struct Positional {
    QString text;
    std::vector<int> order;
  };
  static Positional positional(const QString& text, DialectAdapter::Dialect dialect, int parameterCount);

private:
  OdbcConnection(void* env, void* dbc, bool adopted);
  void identifyServer();
  void setAutocommit(bool on);
  void endTransaction(bool commit);
  // A statement without parameters or result; raises on failure.
  void direct(const char* sql);
  PgResultPtr run(const QString& text, const std::vector<int>& order, const ParamType* types, const char* const* values,
                  void* stmt);
  [[noreturn]] void raise(short handleType, void* handle, bool cancelled = false);
  void noteOutcome(bool failed);
  bool connectionDead() const;

  void* env_;  // null for an adopted handle
  void* dbc_;
  bool adopted_;
  bool ownTransaction_ = false;                 // opened by begin(), not by the host
  mutable std::atomic<bool> autocommit_{true};  // as last read from the handle (also by the worker)
  bool broken_ = false;
  // A statement failed inside the open transaction: on PostgreSQL that may have aborted it.
  std::atomic<bool> mayHaveFailed_{false};
  DialectAdapter::Dialect dialect_ = DialectAdapter::Dialect::PostgreSQL;
  QString dbmsName_;
  QHash<QString, Positional> positional_;  // by statement text
};

}
