#include "Database.h"

#include "ConnectionBusy.h"
#include "ConnectionUnavailable.h"
#include "DataLayerError.h"
#include "DatabaseError.h"
#include "DialectAdapter.h"
#include "OdbcConnection.h"
#include "PqConnection.h"
#include "Query.h"
#include "SecretMask.h"
#include "StatementExecutor.h"
#include "StatementWait.h"

#include <map>
#include <mutex>
#include <vector>

namespace tarvo {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<QString, Database*> byName;  // upper-cased names
};

Registry& registry() {
  static Registry r;
  return r;
}

// SERVER NAME stands where Oracle has a TNS alias: a libpq service name (pg_service.conf),
// or a whole conninfo string / URI when it holds "=" or "://". Empty values are left out, so
// libpq's PG* environment fills them in.
struct ConnectOptions {
  std::vector<QByteArray> keys, values;
  ConnectOptions() = default;
  ConnectOptions(ConnectOptions&&) = default;
  ConnectOptions& operator=(ConnectOptions&&) = default;
  void add(const char* key, QString value) {
    if (value.isEmpty()) return;
    keys.emplace_back(key);
    values.push_back(value.toUtf8());
    SecretMask::wipe(value);
  }
  ~ConnectOptions() {
    for (QByteArray& v : values) SecretMask::wipe(v);
  }
};

ConnectOptions connectOptions(const ParameterList& params) {
  ConnectOptions o;
  QString server = params.value(QStringLiteral("SERVER NAME")).value_or(QString()).trimmed();
  const bool conninfo = server.contains(u'=') || server.contains(QLatin1String("://"));
  o.add(conninfo ? "dbname" : "service", std::move(server));
  o.add("user", params.value(QStringLiteral("USER NAME")).value_or(QString()));
  o.add("password", params.value(QStringLiteral("PASSWORD")).value_or(QString()));
  o.add("client_encoding", QStringLiteral("UTF8"));
  o.add("fallback_application_name", QStringLiteral("tarvo-ctb"));
  return o;
}

}

Database::Database(const QString& connectionName) : name_(connectionName) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const QString key = name_.toUpper();
  if (r.byName.count(key))
    throw DataLayerError("Já existe uma conexão de banco de dados chamada " + name_.toStdString() + ".");
  r.byName[key] = this;
}

Database::~Database() {
  closeDataSets();
  closeHandle();
  // Queries that outlive their connection (a window still open at release) must not
  // reach back into it.
  {
    std::lock_guard lock(queriesMutex_);
    for (Query* q : queries_) q->detachFromDatabase();
    queries_.clear();
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.byName.erase(name_.toUpper());
}

Database* Database::byName(const QString& connectionName) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.byName.find(connectionName.toUpper());
  return it == r.byName.end() ? nullptr : it->second;
}

void Database::refuseWhileInFlight(const char* what) const {
  if (statementInFlight())
    throw ConnectionBusy("A conexão de banco de dados " + name_.toStdString() +
                         " está ocupada com uma instrução em andamento: " + what + " depois que ela terminar.");
}

PGconn* Database::handle() const {
  return conn_ && conn_->driver() == Connection::Driver::Libpq ? static_cast<PqConnection*>(conn_.get())->handle()
                                                               : nullptr;
}

void Database::setParams(const ParameterList& params) {
  if (conn_)
    throw DataLayerError("Os parâmetros de " + name_.toStdString() +
                         " não podem mudar enquanto ela mantém uma conexão.");
  params_ = params;
}

void Database::setParamsText(const QString& text) {
  ParameterList p;
  p.setText(text);
  setParams(p);
}

void Database::adopt(PGconn* handle) {
  if (!handle) throw ConnectionUnavailable("Nenhuma conexão de banco de dados foi recebida: o handle é nulo.");
  refuseWhileInFlight("troque de conexão");
  close();
  conn_ = std::make_unique<PqConnection>(handle, true);
}

void Database::adoptOdbc(void* hdbc) {
  if (!hdbc) throw ConnectionUnavailable("Nenhuma conexão de banco de dados foi recebida: o handle é nulo.");
  refuseWhileInFlight("troque de conexão");
  close();
  conn_ = OdbcConnection::adopt(hdbc);
}

void Database::dropHandle() {
  if (!isAdopted()) return;
  refuseWhileInFlight("libere a conexão");
  closeDataSets();
  conn_.reset();
}

void Database::forgetSecrets() {
  params_.wipeValue(QStringLiteral("PASSWORD"));
  params_.wipeValue(QStringLiteral("SERVER NAME"));
  params_.wipeValue(QStringLiteral("ODBC CONNECTION"));
}

void Database::open() {
  if (conn_) return;
  if (beforeConnect) beforeConnect(*this);
  const QString odbc = params_.value(QStringLiteral("ODBC CONNECTION")).value_or(QString()).trimmed();
  if (!odbc.isEmpty()) {
    conn_ = OdbcConnection::open(odbc, params_.value(QStringLiteral("USER NAME")).value_or(QString()),
                                 params_.value(QStringLiteral("PASSWORD")).value_or(QString()));
    if (afterConnect) afterConnect(*this);  // a failure here leaves the connection open
    return;
  }
  ConnectOptions o = connectOptions(params_);
  std::vector<const char*> keys, values;
  for (size_t i = 0; i < o.keys.size(); ++i) {
    keys.push_back(o.keys[i].constData());
    values.push_back(o.values[i].constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 1);
  if (!c || PQstatus(c) != CONNECTION_OK) {
    // libpq quotes pieces of a conninfo string or URI it cannot use, the password among them.
    QStringList secrets = SecretMask::secretsOf(params_.value(QStringLiteral("SERVER NAME")).value_or(QString()));
    secrets << params_.value(QStringLiteral("PASSWORD")).value_or(QString());
    const QString message =
        SecretMask::masked(c ? QString::fromUtf8(PQerrorMessage(c)) : QStringLiteral("out of memory"), secrets);
    PQfinish(c);
    throw DatabaseError(message.toStdString(), "08001");
  }
  conn_ = std::make_unique<PqConnection>(c, false);
  if (afterConnect) afterConnect(*this);  // a failure here leaves the connection open
}

void Database::closeDataSets() {
  std::vector<Query*> open;
  {
    std::lock_guard lock(queriesMutex_);
    open.assign(queries_.begin(), queries_.end());
  }
  for (Query* q : open) q->close();
}

void Database::close() {
  refuseWhileInFlight("feche a conexão");
  closeDataSets();
  closeHandle();
}

void Database::closeHandle() { conn_.reset(); }

void Database::startTransaction() {
  Connection& c = ensureConnected();
  StatementSlot slot(*this);
  if (c.inTransaction()) throw DataLayerError("Já existe uma transação ativa em " + name_.toStdString() + ".");
  c.begin();
}

void Database::commit() {
  if (!inTransaction()) return;
  StatementSlot slot(*this);
  // The server answers COMMIT of an aborted transaction with a silent ROLLBACK.
  if (conn_->transactionFailed()) {
    conn_->rollback();
    throw DatabaseError("A transação foi interrompida por um erro anterior; nada foi gravado.", "25P02");
  }
  conn_->commit();
}

void Database::rollback() {
  if (!inTransaction()) return;
  StatementSlot slot(*this);
  conn_->rollback();
}

bool Database::inTransaction() const { return conn_ && conn_->inTransaction(); }

const DialectAdapter& Database::adapter() const {
  static const DialectAdapter postgres(DialectAdapter::Dialect::PostgreSQL);
  static const DialectAdapter oracle(DialectAdapter::Dialect::Oracle);
  return conn_ && conn_->dialect() == DialectAdapter::Dialect::Oracle ? oracle : postgres;
}

Connection& Database::ensureConnected() {
  open();
  return *conn_;
}

ClientEncoding Database::cellEncoding() const { return conn_ ? conn_->encoding() : ClientEncoding(); }

Database::StatementSlot::StatementSlot(Database& db) : db_(db) {
  bool expected = false;
  if (!db_.inFlight_.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
    throw ConnectionBusy("A conexão de banco de dados " + db_.name_.toStdString() +
                         " está ocupada com outra instrução em andamento; a nova instrução não foi enviada. "
                         "Tente novamente depois que a instrução em andamento terminar.");
}

Database::StatementSlot::~StatementSlot() { db_.inFlight_.store(false, std::memory_order_release); }

StatementWait* Database::statementWait() const {
  return wait_ && waitThread_ == std::this_thread::get_id() ? wait_ : nullptr;
}

StatementWaitScope::StatementWaitScope(Database& db, StatementWait* wait)
    : db_(db), previous_(db.wait_), previousThread_(db.waitThread_) {
  db_.wait_ = wait;
  db_.waitThread_ = std::this_thread::get_id();
}

StatementWaitScope::~StatementWaitScope() {
  db_.wait_ = previous_;
  db_.waitThread_ = previousThread_;
}

void Database::registerQuery(Query* q) {
  std::lock_guard lock(queriesMutex_);
  queries_.insert(q);
}

void Database::unregisterQuery(Query* q) {
  std::lock_guard lock(queriesMutex_);
  queries_.erase(q);
}

}
