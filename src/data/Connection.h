#pragma once
#include "BoundValue.h"
#include "ClientEncoding.h"
#include "DialectAdapter.h"
#include "PgResultPtr.h"

#include <QByteArray>

namespace tarvo {

class StatementWait;

// The driver seam: one live connection to the server, as Database and StatementExecutor use
// it. A driver exchanges one statement at a time and hands back its result as a PGresult
// (cells in the server's text forms), so reading fields is the same for every driver.
// The block rules (savepoint, own transaction, no COMMIT after a cancel) are not here: they
// are StatementExecutor's, for every driver.
class Connection {
public:
  enum class Driver { Libpq, Odbc };

  virtual ~Connection() = default;
  virtual Driver driver() const = 0;
  // What the server is, as the driver reports it: the adapter follows it.
  virtual DialectAdapter::Dialect dialect() const = 0;
  // The encoding statements are sent in and result cells are held in.
  virtual ClientEncoding encoding() const = 0;
  // The driver's own handle (PGconn*, SQLHDBC).
  virtual void* nativeHandle() const = 0;
  // An adopted handle belongs to the host: closing only forgets it.
  virtual bool adopted() const = 0;

  // One statement with its parameters ($1..$n in the text, n values, null for a null
  // value, texts in encoding()). A failure raises DatabaseError / BrokenConnection. With a
  // wait, the statement goes out without blocking the caller, who waits on it; a statement
  // the wait cancelled raises StatementCancelled. Returns a result with status
  // PGRES_TUPLES_OK (rows) or PGRES_COMMAND_OK.
  virtual PgResultPtr exchange(const QByteArray& sql, int n, const ParamType* types, const char* const* values,
                               StatementWait* wait) = 0;

  // Transactions, as the server holds them.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;
  // The open transaction was aborted by an earlier failure: the server takes no more
  // statements in it, and commit would undo it.
  virtual bool transactionFailed() const = 0;
  // Savepoints: the failure of a statement between set and rollbackTo is undone.
  virtual void setSavepoint(const char* name) = 0;
  virtual void releaseSavepoint(const char* name) = 0;
  virtual void rollbackToSavepoint(const char* name) = 0;
  // After a failure: undo what can be undone, never raising.
  virtual void rollbackQuietly() = 0;
  virtual void rollbackToSavepointQuietly(const char* name) = 0;
  // The connection is gone (nothing more can be sent).
  virtual bool broken() const = 0;
};

}
