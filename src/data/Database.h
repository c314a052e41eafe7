#pragma once
#include "Connection.h"
#include "ParameterList.h"

#include <QString>
#include <atomic>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace tarvo {

class Query;
class DialectAdapter;
class StatementWait;

// The one database connection of the library, reached by its connection name
// ("Data_Base"; names are compared without regard to case).
// Either it adopts a host's open connection, a PGconn* or an ODBC connection handle (never
// closed by us), or it opens its own from its parameter list and the deployment settings
// (through ODBC when "ODBC CONNECTION" holds a connection string), then runs afterConnect.
// Outside an explicit transaction every statement commits by itself.
class Database {
public:
  explicit Database(const QString& connectionName = QStringLiteral("Data_Base"));
  ~Database();  // closes its own connection; an adopted one is only dropped
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The registered connection of that name, or nullptr.
  static Database* byName(const QString& connectionName);

  const QString& connectionName() const { return name_; }

  // Parameters. Changing them while a handle is held is refused (DataLayerError), as
  // the hand-over relies on dropping the handle first.
  const ParameterList& params() const { return params_; }
  void setParams(const ParameterList& params);
  void setParamsText(const QString& text);

  // Adoption of a host's connection: opens nothing, runs no after-connect steps.
  void adopt(PGconn* handle);
  void adoptOdbc(void* hdbc);  // an SQLHDBC, connected
  void dropHandle();  // forget the handle; an adopted connection stays open
  // The libpq handle; null when not connected or connected through another driver.
  PGconn* handle() const;
  Connection* connection() const { return conn_.get(); }
  bool isAdopted() const { return conn_ && conn_->adopted(); }
  bool connected() const { return conn_ != nullptr; }

  // Opens the library's own connection when no handle is held (no-op otherwise), then
  // runs afterConnect. If afterConnect throws, the connection stays open.
  void open();
  // Closes every open query on this connection, then closes an own connection or drops
  // an adopted handle.
  void close();
  void closeDataSets();

  // Runs before a connection of its own is opened; a throw leaves it unopened.
  std::function<void(Database&)> beforeConnect;
  std::function<void(Database&)> afterConnect;
  // Empties PASSWORD, SERVER NAME (which may hold a conninfo password) and ODBC CONNECTION
  // (which may hold PWD=), overwriting them:
  // once connected, a program that will not connect again keeps no password.
  void forgetSecrets();

  // Transactions, read from the server's real state (also after a block's own commit).
  void startTransaction();
  void commit();  // DatabaseError (25P02) when an earlier failure aborted the transaction
  void rollback();
  bool inTransaction() const;

  // Used by Query: the adapter for the server's dialect as the driver reports it
  // (PostgreSQL rewrites; an Oracle server receives texts unchanged).
  const DialectAdapter& adapter() const;
  Connection& ensureConnected();  // open() on demand, returns the live connection
  // The encoding the connection's result cells are in (UTF8 when not connected).
  ClientEncoding cellEncoding() const;
  void registerQuery(Query* q);
  void unregisterQuery(Query* q);

  // One statement on the wire at a time: held while a statement (or a transaction command)
  // runs; a second one, from any thread, is refused with ConnectionBusy before it is sent.
  // Changing or closing the handle meanwhile is refused the same way.
  class StatementSlot {
  public:
    explicit StatementSlot(Database& db);
    ~StatementSlot();
    StatementSlot(const StatementSlot&) = delete;
    StatementSlot& operator=(const StatementSlot&) = delete;

  private:
    Database& db_;
  };
  bool statementInFlight() const { return inFlight_.load(std::memory_order_acquire); }

  // The wait set by a StatementWaitScope of the calling thread, or nullptr.
  StatementWait* statementWait() const;

private:
  friend class StatementWaitScope;
  void refuseWhileInFlight(const char* what) const;
  void closeHandle();

  QString name_;
  ParameterList params_;
  std::unique_ptr<Connection> conn_;
  std::set<Query*> queries_;
  std::mutex queriesMutex_;  // queries may be created on the validation worker
  std::atomic<bool> inFlight_{false};
  StatementWait* wait_ = nullptr;
  std::thread::id waitThread_;
};

}
