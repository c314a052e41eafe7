#include "OdbcConnection.h"

#include "BrokenConnection.h"
#include "ConnectionUnavailable.h"
#include "DataLayerError.h"
#include "DatabaseError.h"
#include "PgValueCodec.h"
#include "SecretMask.h"
#include "SqlLexer.h"
#include "StatementCancelled.h"
#include "StatementWait.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace tarvo {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR holds UTF-16");

constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042,
              kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kNumeric = 1700;

bool ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

const SQLWCHAR* wide(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }

QString fromWide(const SQLWCHAR* s, qsizetype chars) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), chars);
}

// UTF-16 to UTF-8 into out (which has room for 3 bytes per unit); returns the bytes written.
size_t utf8From16(const SQLWCHAR* in, size_t units, char* out) {
  char* o = out;
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = in[i];
    if (c < 0x80) {
      *o++ = char(c);
      continue;
    }
    if (c < 0x800) {
      *o++ = char(0xC0 | (c >> 6));
      *o++ = char(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
      *o++ = char(0xF0 | (c >> 18));
      *o++ = char(0x80 | ((c >> 12) & 0x3F));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone surrogate
    *o++ = char(0xE0 | (c >> 12));
    *o++ = char(0x80 | ((c >> 6) & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  }
  return size_t(o - out);
}

struct Diagnostic {
  std::string sqlstate;
  std::string message;
};

// Every record of the handle's diagnostics: the first one's state, all their texts.
Diagnostic diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  Diagnostic d;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[2048];
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length);
    if (!ok(r)) break;
    if (d.sqlstate.empty()) d.sqlstate = fromWide(state, 5).toStdString();
    const qsizetype n = std::min<qsizetype>(length, qsizetype(std::size(text)) - 1);
    if (!d.message.empty()) d.message += '\n';
    d.message += fromWide(text, n).toStdString();
  }
  return d;
}

// The server's words in psqlODBC's report "ERROR: <message>[\nDETAIL: ...][\nHINT: ...];\n<the
// driver's remark>": the pieces the other driver hands out.
struct ServerWords {
  std::string primary, detail, hint;
};

ServerWords serverWords(const std::string& message, DialectAdapter::Dialect dialect) {
  if (dialect != DialectAdapter::Dialect::PostgreSQL) return {message, {}, {}};
  std::string m = message;
  for (const char* severity : {"ERROR:", "FATAL:", "PANIC:"}) {
    if (m.rfind(severity, 0) == 0) {
      m.erase(0, std::strlen(severity));
      while (!m.empty() && m.front() == ' ') m.erase(0, 1);
      break;
    }
  }
  if (const size_t at = m.rfind(";\n"); at != std::string::npos) m.erase(at);
  ServerWords w;
  const auto take = [&m](const char* label, std::string& into) {
    const size_t at = m.find(std::string("\n") + label);
    if (at == std::string::npos) return;
    const size_t from = at + 1 + std::strlen(label);
    const size_t end = m.find('\n', from);
    into = m.substr(from, end == std::string::npos ? std::string::npos : end - from);
    while (!into.empty() && into.front() == ' ') into.erase(0, 1);
    m.erase(at, end == std::string::npos ? std::string::npos : end - at);
  };
  take("HINT:", w.hint);
  take("DETAIL:", w.detail);
  w.primary = m;
  return w;
}

// A value for a connection string: in braces when it holds what would end or start one.
QString connectionValue(const QString& v) {
  if (!v.contains(u';') && !v.contains(u'{') && !v.contains(u'}') && v.trimmed() == v) return v;
  return u'{' + QString(v).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
}

bool hasKey(const QString& connectionString, const char* key) {
  for (const QString& part : connectionString.split(u';'))
    if (part.section(u'=', 0, 0).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return true;
  return false;
}

struct StatementHandle {
  SQLHSTMT h = SQL_NULL_HSTMT;
  ~StatementHandle() {
    if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
};

// One result column: how it is fetched, and the server type it is held as.
struct Column {
  QByteArray name;
  Oid oid = kText;
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLLEN width = 0;  // bytes of one cell's buffer
  std::vector<char> buffer;
  std::vector<SQLLEN> indicators;
};

void describe(SQLHSTMT stmt, SQLUSMALLINT index, Column& c) {
  SQLWCHAR name[256];
  SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
  SQLULEN size = 0;
  SQLDescribeColW(stmt, index, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &decimals, &nullable);
  c.name = fromWide(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1)).toUtf8();
  switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT: c.oid = kInt2, c.cType = SQL_C_SBIGINT, c.width = 8; break;
    case SQL_INTEGER: c.oid = kInt4, c.cType = SQL_C_SBIGINT, c.width = 8; break;
    case SQL_BIGINT: c.oid = kInt8, c.cType = SQL_C_SBIGINT, c.width = 8; break;
    case SQL_BIT: c.oid = kBool, c.cType = SQL_C_BIT, c.width = 1; break;
    case SQL_REAL: c.oid = kFloat4, c.cType = SQL_C_DOUBLE, c.width = 8; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: c.oid = kFloat8, c.cType = SQL_C_DOUBLE, c.width = 8; break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      c.oid = kNumeric, c.cType = SQL_C_CHAR;
      c.width = SQLLEN(std::clamp<SQLULEN>(size + 4, 48, 1024));
      break;
    case SQL_TYPE_DATE: c.oid = kDate, c.cType = SQL_C_TYPE_DATE, c.width = sizeof(SQL_DATE_STRUCT); break;
    case SQL_TYPE_TIMESTAMP:
      c.oid = kTimestamp, c.cType = SQL_C_TYPE_TIMESTAMP, c.width = sizeof(SQL_TIMESTAMP_STRUCT);
      break;
    case SQL_TYPE_TIME: c.oid = kTime, c.cType = SQL_C_CHAR, c.width = 32; break;
    default: {
      c.oid = type == SQL_CHAR || type == SQL_WCHAR         ? kBpchar
              : type == SQL_VARCHAR || type == SQL_WVARCHAR ? kVarchar
                                                            : kText;
      c.cType = SQL_C_WCHAR;
      // Long texts are read in full afterwards; most cells fit.
      const SQLULEN chars = size == 0 ? 256 : std::min<SQLULEN>(size, 8190);
      c.width = SQLLEN((chars + 1) * sizeof(SQLWCHAR));
    }
  }
}

void appendTimestamp(char*& o, const SQL_TIMESTAMP_STRUCT& t) {
  o += std::snprintf(o, 32, "%04d-%02u-%02u %02u:%02u:%02u", int(t.year), unsigned(t.month), unsigned(t.day),
                     unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
  if (t.fraction) {
    // Nanoseconds to microseconds, the server's precision, without trailing zeros.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", unsigned(t.fraction / 1000));
    int n = 6;
    while (n > 0 && digits[n - 1] == '0') --n;
    if (n > 0) {
      *o++ = '.';
      std::memcpy(o, digits, size_t(n));
      o += n;
    }
  }
}

// The statement between its start on the worker and its end, as a StatementWait sees it.
class Flight : public StatementInFlight {
public:
  explicit Flight(SQLHSTMT stmt) : stmt_(stmt), event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (event_ < 0) throw DataLayerError("Não foi possível aguardar a instrução (eventfd).");
  }
  ~Flight() override {
    if (worker_.joinable()) {
      if (!done_.load(std::memory_order_acquire)) cancel();
      worker_.join();
    }
    ::close(event_);
  }
  template <class Work>
  void start(Work work) {
    worker_ = std::thread([this, work = std::move(work)]() mutable {
      try {
        result_ = work();
      } catch (...) {
        error_ = std::current_exception();
      }
      done_.store(true, std::memory_order_release);
      const uint64_t one = 1;
      (void)!::write(event_, &one, sizeof one);
    });
  }
  int socket() const override { return event_; }
  bool poll() override { return done_.load(std::memory_order_acquire); }
  void cancel() override {
    if (cancelSent_) return;
    cancelSent_ = true;
    SQLCancel(stmt_);  // from this thread while the worker waits on the server
  }
  bool cancelSent() const override { return cancelSent_; }
  PgResultPtr finish() {
    worker_.join();
    if (error_) std::rethrow_exception(error_);
    return std::move(result_);
  }

private:
  SQLHSTMT stmt_;
  int event_;
  std::thread worker_;
  std::atomic<bool> done_{false};
  bool cancelSent_ = false;
  PgResultPtr result_;
  std::exception_ptr error_;
};

// The first word of a statement, upper-cased, and whether the second is TO.
std::pair<QString, bool> leadingWords(const QString& text) {
  const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  return {words[0].toUpper(), words.size() > 1 && words[1].compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0};
}

bool aloneWord(const QString& text, const char* word) {
  const QString t = text.trimmed();
  return t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0 ||
         t.compare(QLatin1String(word) + QLatin1String(" WORK"), Qt::CaseInsensitive) == 0;
}

}

OdbcConnection::OdbcConnection(void* env, void* dbc, bool adopted) : env_(env), dbc_(dbc), adopted_(adopted) {}

OdbcConnection::~OdbcConnection() {
  if (adopted_) {
    // The host's handle goes back as it came: no transaction of ours left open (one of the
    // host's own stays the host's).
    if (ownTransaction_ && !broken_ && inTransaction()) {
      SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
      SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    return;
  }
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

std::unique_ptr<OdbcConnection> OdbcConnection::open(const QString& connectionString, const QString& user,
                                                     const QString& password) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) ||
      !ok(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw DatabaseError("O gerenciador de drivers ODBC não pôde ser iniciado.", "08001");
  }
  QString full = connectionString;
  if (!user.isEmpty() && !hasKey(full, "UID")) full += QStringLiteral(";UID=") + connectionValue(user);
  if (!password.isEmpty() && !hasKey(full, "PWD")) full += QStringLiteral(";PWD=") + connectionValue(password);
  const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(full)), SQLSMALLINT(full.size()),
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!ok(r)) {
    Diagnostic d = diagnostic(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    QStringList secrets = SecretMask::secretsOf(connectionString);
    secrets << password;
    const QString message = SecretMask::masked(QString::fromStdString(d.message), secrets);
    SecretMask::wipe(full);
    throw DatabaseError(message.toStdString(),
                        d.sqlstate.rfind("08", 0) == 0 || d.sqlstate.empty() ? "08001" : d.sqlstate);
  }
  SecretMask::wipe(full);
  std::unique_ptr<OdbcConnection> c(new OdbcConnection(env, dbc, false));
  c->identifyServer();
  return c;
}

std::unique_ptr<OdbcConnection> OdbcConnection::adopt(void* hdbc) {
  std::unique_ptr<OdbcConnection> c(new OdbcConnection(nullptr, hdbc, true));
  SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
  if (!ok(SQLGetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr)))
    throw ConnectionUnavailable("O handle ODBC recebido não é uma conexão aberta.");
  c->autocommit_ = autocommit == SQL_AUTOCOMMIT_ON;
  c->identifyServer();
  return c;
}

bool OdbcConnection::isOdbcHandle(void* handle) {
  SQLUINTEGER autocommit = 0;
  return handle && SQLGetConnectAttr(handle, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr) != SQL_INVALID_HANDLE;
}

void OdbcConnection::identifyServer() {
  SQLWCHAR name[128] = {};
  SQLSMALLINT length = 0;
  if (!ok(SQLGetInfoW(dbc_, SQL_DBMS_NAME, name, sizeof name, &length)))
    throw ConnectionUnavailable("O driver ODBC não informou o servidor de banco de dados (SQL_DBMS_NAME).");
  dbmsName_ = fromWide(name, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 127));
  if (dbmsName_.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
    dialect_ = DialectAdapter::Dialect::PostgreSQL;
  else if (dbmsName_.contains(QLatin1String("Oracle"), Qt::CaseInsensitive))
    dialect_ = DialectAdapter::Dialect::Oracle;
  else
    throw ConnectionUnavailable("O servidor de banco de dados da conexão ODBC (" + dbmsName_.toStdString() +
                                ") não é Oracle nem PostgreSQL.");
}

bool OdbcConnection::connectionDead() const {
  SQLUINTEGER dead = SQL_CD_FALSE;
  return ok(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

void OdbcConnection::raise(short handleType, void* handle, bool cancelled) {
  const Diagnostic d = diagnostic(handleType, handle);
  const ServerWords words = serverWords(d.message, dialect_);
  if (d.sqlstate.rfind("08", 0) == 0 || connectionDead()) {
    broken_ = true;
    throw BrokenConnection(d.message);
  }
  if (cancelled && (d.sqlstate == StatementCancelled::kSqlState || d.sqlstate == "HY008"))
    throw StatementCancelled(words.primary);
  throw DatabaseError(words.primary.empty() ? "O driver ODBC informou uma falha sem descrição." : words.primary,
                      d.sqlstate, words.detail, words.hint);
}

void OdbcConnection::noteOutcome(bool failed) {
  if (failed && inTransaction() && dialect_ == DialectAdapter::Dialect::PostgreSQL) mayHaveFailed_ = true;
  if (!failed) mayHaveFailed_ = false;  // the server took a statement: the transaction goes on
}

bool OdbcConnection::inTransaction() const {
  SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
  if (broken_ || !ok(SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr))) return !autocommit_;
  autocommit_ = autocommit == SQL_AUTOCOMMIT_ON;
  return !autocommit_;
}

bool OdbcConnection::transactionFailed() const {
  if (!mayHaveFailed_ || !inTransaction() || broken_) return false;
  // Whether the driver rolled the failed statement back by itself (psqlODBC can) only the
  // server knows: an aborted transaction refuses any statement.
  auto* self = const_cast<OdbcConnection*>(this);
  try {
    self->direct("SELECT 1");
    return false;
  } catch (const DatabaseError& e) {
    return e.sqlstate() == "25P02";
  }
}

void OdbcConnection::setAutocommit(bool on) {
  const SQLRETURN r = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                        reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
  if (!ok(r)) raise(SQL_HANDLE_DBC, dbc_);
  autocommit_ = on;
}

void OdbcConnection::begin() {
  setAutocommit(false);
  ownTransaction_ = true;
  mayHaveFailed_ = false;
}

void OdbcConnection::endTransaction(bool commit) {
  if (!inTransaction()) return;
  const SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
  mayHaveFailed_ = false;
  ownTransaction_ = false;
  if (!ok(r)) {
    // Whatever became of it, the transaction is over: the next statement commits by itself.
    const Diagnostic d = diagnostic(SQL_HANDLE_DBC, dbc_);
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    autocommit_ = true;
    if (d.sqlstate.rfind("08", 0) == 0 || connectionDead()) {
      broken_ = true;
      throw BrokenConnection(d.message);
    }
    const ServerWords words = serverWords(d.message, dialect_);
    throw DatabaseError(words.primary, d.sqlstate, words.detail, words.hint);
  }
  setAutocommit(true);
}

void OdbcConnection::direct(const char* sql) {
  StatementHandle s;
  if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &s.h))) raise(SQL_HANDLE_DBC, dbc_);
  const QString text = QString::fromLatin1(sql);
  const SQLRETURN r = SQLExecDirectW(s.h, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS);
  const bool failed = !ok(r) && r != SQL_NO_DATA;
  if (failed) raise(SQL_HANDLE_STMT, s.h);
}

void OdbcConnection::setSavepoint(const char* name) {
  direct((std::string("SAVEPOINT ") + name).c_str());
  mayHaveFailed_ = false;
}

void OdbcConnection::releaseSavepoint(const char* name) {
  // Oracle keeps savepoints to the end of the transaction and has no RELEASE.
  if (dialect_ == DialectAdapter::Dialect::Oracle) return;
  direct((std::string("RELEASE SAVEPOINT ") + name).c_str());
}

void OdbcConnection::rollbackToSavepoint(const char* name) {
  direct((std::string("ROLLBACK TO SAVEPOINT ") + name).c_str());
  mayHaveFailed_ = false;
}

void OdbcConnection::rollbackQuietly() {
  try {
    endTransaction(false);
  } catch (const std::exception&) {
  }
}

void OdbcConnection::rollbackToSavepointQuietly(const char* name) {
  try {
    rollbackToSavepoint(name);
    releaseSavepoint(name);
  } catch (const std::exception&) {
  }
}

OdbcConnection::Positional OdbcConnection::positional(const QString& text, DialectAdapter::Dialect dialect,
                                                      int parameterCount) {
  Positional p;
  if (parameterCount == 0) {
    p.text = text;
    return p;
  }
  SqlTokens tokens = SqlLexer::tokenize(text);
  using K = SqlToken::Kind;
  QHash<QString, int> byName;
  for (size_t i = 0; i < tokens.size(); ++i) {
    SqlToken& t = tokens[i];
    if (dialect == DialectAdapter::Dialect::Oracle && t.kind == K::Bind) {
      const QString name = t.bindName();
      auto it = byName.find(name);
      if (it == byName.end()) it = byName.insert(name, int(byName.size()));
      p.order.push_back(it.value());
      t.text = QStringLiteral("?");
      continue;
    }
    if (dialect != DialectAdapter::Dialect::PostgreSQL) continue;
    // "$n": one word, or "$" then a number, as the lexer splits it.
    QString digits;
    size_t last = i;
    if (t.kind == K::Word && t.text.size() > 1 && t.text[0] == u'$') {
      digits = t.text.mid(1);
    } else if (t.kind == K::Symbol && t.text == u"$" && i + 1 < tokens.size() && tokens[i + 1].kind == K::Number) {
      digits = tokens[i + 1].text;
      last = i + 1;
    }
    bool number = false;
    const int n = digits.toInt(&number);
    if (!number || n < 1 || n > parameterCount) continue;
    p.order.push_back(n - 1);
    t.text = QStringLiteral("?");
    for (size_t j = i + 1; j <= last; ++j) tokens[j].text.clear();
    i = last;
  }
  p.text = SqlLexer::join(tokens);
  return p;
}

PgResultPtr OdbcConnection::exchange(const QByteArray& sql, int n, const ParamType* types, const char* const* values,
                                     StatementWait* wait) {
  if (broken_) throw BrokenConnection("A conexão ODBC foi perdida antes.");
  const QString text = QString::fromUtf8(sql);
  // Transaction commands of the text itself go through the driver, which holds the state.
  if (n == 0) {
    if (aloneWord(text, "COMMIT") || aloneWord(text, "ROLLBACK")) {
      endTransaction(aloneWord(text, "COMMIT"));
      return PgResultPtr(PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK));
    }
  }
  auto cached = positional_.find(text);
  if (cached == positional_.end()) {
    if (positional_.size() > 512) positional_.clear();
    cached = positional_.insert(text, positional(text, dialect_, n));
  }
  const Positional& p = cached.value();
  StatementHandle s;
  if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &s.h))) raise(SQL_HANDLE_DBC, dbc_);
  PgResultPtr r;
  if (!wait) {
    r = run(p.text, p.order, types, values, s.h);
  } else {
    Flight flight(s.h);
    flight.start([&] { return run(p.text, p.order, types, values, s.h); });
    while (!flight.poll()) wait->wait(flight);
    r = flight.finish();
  }
  const auto [first, to] = leadingWords(text);
  if (first == u"ROLLBACK" && to) mayHaveFailed_ = false;
  return r;
}

// Runs on the caller's thread, or on the worker while the caller waits.
PgResultPtr OdbcConnection::run(const QString& text, const std::vector<int>& order, const ParamType* types,
                                const char* const* values, void* stmtHandle) {
  SQLHSTMT stmt = stmtHandle;
  const size_t markers = order.size();
  std::vector<QString> strings(markers);
  std::vector<SQLLEN> lengths(markers);
  for (size_t i = 0; i < markers; ++i) {
    const int k = order[i];
    const char* v = values[k];
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, decimals = 0;
    SQLULEN size = 0;
    SQLPOINTER data = const_cast<char*>(v);
    SQLLEN bytes = v ? SQLLEN(std::strlen(v)) : 0;
    switch (types[k]) {
      case ParamType::Integer: sqlType = SQL_BIGINT, size = 19; break;
      case ParamType::Float: {
        sqlType = SQL_NUMERIC;
        size = 38;
        if (v)
          if (const char* point = std::strchr(v, '.')) decimals = SQLSMALLINT(std::strcspn(point + 1, "eE"));
        break;
      }
      case ParamType::Date: sqlType = SQL_TYPE_DATE, size = 10; break;
      case ParamType::DateTime: sqlType = SQL_TYPE_TIMESTAMP, size = 23, decimals = 3; break;
      case ParamType::String:
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        if (v) {
          strings[i] = QString::fromUtf8(v);
          data = const_cast<ushort*>(strings[i].utf16());
          bytes = SQLLEN(strings[i].size()) * SQLLEN(sizeof(SQLWCHAR));
        }
        size = SQLULEN(std::max<qsizetype>(1, strings[i].size()));
        if (size > 4000) sqlType = SQL_WLONGVARCHAR;
        break;
    }
    lengths[i] = v ? bytes : SQL_NULL_DATA;
    const SQLRETURN b = SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, size, decimals,
                                         v ? data : nullptr, bytes, &lengths[i]);
    if (!ok(b)) raise(SQL_HANDLE_STMT, stmt);
  }
  const SQLRETURN e = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS);
  if (!ok(e) && e != SQL_NO_DATA) {
    noteOutcome(true);
    raise(SQL_HANDLE_STMT, stmt, true);
  }
  noteOutcome(false);
  SQLSMALLINT columnCount = 0;
  SQLNumResultCols(stmt, &columnCount);
  if (columnCount <= 0) return PgResultPtr(PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK));

  std::vector<Column> columns(static_cast<size_t>(columnCount));
  SQLLEN rowBytes = 0;
  for (SQLSMALLINT c = 0; c < columnCount; ++c) {
    describe(stmt, SQLUSMALLINT(c + 1), columns[size_t(c)]);
    rowBytes += columns[size_t(c)].width + SQLLEN(sizeof(SQLLEN));
  }
  // Rows per fetch: about a megabyte of buffers, at most 512 rows.
  const SQLULEN block = SQLULEN(std::clamp<SQLLEN>((1 << 20) / std::max<SQLLEN>(rowBytes, 1), 1, 512));
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  if (!ok(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0)))
    raise(SQL_HANDLE_STMT, stmt);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  for (SQLSMALLINT c = 0; c < columnCount; ++c) {
    Column& col = columns[size_t(c)];
    col.buffer.resize(size_t(col.width) * block);
    col.indicators.resize(block);
    if (!ok(SQLBindCol(stmt, SQLUSMALLINT(c + 1), col.cType, col.buffer.data(), col.width, col.indicators.data())))
      raise(SQL_HANDLE_STMT, stmt);
  }

  PgResultPtr result(PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK));
  std::vector<PGresAttDesc> attributes(static_cast<size_t>(columnCount));
  for (SQLSMALLINT c = 0; c < columnCount; ++c) {
    const Column& col = columns[size_t(c)];
    attributes[size_t(c)] = PGresAttDesc{const_cast<char*>(col.name.constData()), 0, 0, 0, col.oid, -1, -1};
  }
  if (!result || !PQsetResultAttrs(result.get(), columnCount, attributes.data()))
    throw DataLayerError("Memória insuficiente para o resultado da consulta.");

  std::vector<char> cell(64);
  std::vector<SQLWCHAR> longText;
  int row = 0;
  while (true) {
    const SQLRETURN f = SQLFetch(stmt);
    if (f == SQL_NO_DATA) break;
    if (!ok(f)) raise(SQL_HANDLE_STMT, stmt, true);
    for (SQLULEN r = 0; r < fetched; ++r, ++row) {
      for (SQLSMALLINT c = 0; c < columnCount; ++c) {
        Column& col = columns[size_t(c)];
        const SQLLEN indicator = col.indicators[r];
        const char* at = col.buffer.data() + size_t(col.width) * r;
        if (indicator == SQL_NULL_DATA) {
          if (!PQsetvalue(result.get(), row, c, nullptr, -1))
            throw DataLayerError("Memória insuficiente para o resultado da consulta.");
          continue;
        }
        const char* value = cell.data();
        size_t length = 0;
        switch (col.cType) {
          case SQL_C_SBIGINT: {
            SQLBIGINT v;
            std::memcpy(&v, at, sizeof v);
            length = size_t(std::to_chars(cell.data(), cell.data() + 32, v).ptr - cell.data());
            break;
          }
          case SQL_C_DOUBLE: {
            double v;
            std::memcpy(&v, at, sizeof v);
            const QByteArray t = PgValueCodec::formatDouble(v);
            std::memcpy(cell.data(), t.constData(), size_t(t.size()));
            length = size_t(t.size());
            break;
          }
          case SQL_C_BIT:
            cell[0] = *at ? 't' : 'f';
            length = 1;
            break;
          case SQL_C_TYPE_DATE: {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, at, sizeof d);
            length = size_t(
                std::snprintf(cell.data(), 32, "%04d-%02u-%02u", int(d.year), unsigned(d.month), unsigned(d.day)));
            break;
          }
          case SQL_C_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, at, sizeof t);
            char* o = cell.data();
            appendTimestamp(o, t);
            length = size_t(o - cell.data());
            break;
          }
          case SQL_C_CHAR: {
            if (indicator == SQL_NO_TOTAL || indicator >= col.width)
              throw DataLayerError("O valor da coluna " + col.name.toStdString() + " é longo demais para ser lido.");
            value = at;
            length = size_t(indicator);
            // Numbers in the server's text form: "." before the decimals whatever the locale.
            if (col.oid == kNumeric && std::memchr(at, ',', length)) {
              std::memcpy(cell.data(), at, length);
              std::replace(cell.begin(), cell.begin() + qsizetype(length), ',', '.');
              value = cell.data();
            }
            break;
          }
          default: {  // SQL_C_WCHAR
            const SQLWCHAR* units = reinterpret_cast<const SQLWCHAR*>(at);
            size_t count = size_t(indicator) / sizeof(SQLWCHAR);
            if (indicator == SQL_NO_TOTAL || indicator > col.width - SQLLEN(sizeof(SQLWCHAR))) {
              // Longer than the buffer: the rest of the cell, positioned on its row.
              if (!ok(SQLSetPos(stmt, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
                raise(SQL_HANDLE_STMT, stmt);
              SQLLEN total = 0;
              SQLWCHAR probe[1];
              SQLRETURN g = SQLGetData(stmt, SQLUSMALLINT(c + 1), SQL_C_WCHAR, probe, 0, &total);
              if (!ok(g) || total < 0) raise(SQL_HANDLE_STMT, stmt);
              longText.resize(size_t(total) / sizeof(SQLWCHAR) + 1);
              g = SQLGetData(stmt, SQLUSMALLINT(c + 1), SQL_C_WCHAR, longText.data(),
                             SQLLEN(longText.size() * sizeof(SQLWCHAR)), &total);
              if (!ok(g)) raise(SQL_HANDLE_STMT, stmt);
              units = longText.data();
              count = size_t(total) / sizeof(SQLWCHAR);
            }
            if (cell.size() < count * 3 + 1) cell.resize(count * 3 + 1);
            length = utf8From16(units, count, cell.data());
            value = cell.data();
          }
        }
        if (!PQsetvalue(result.get(), row, c, const_cast<char*>(value), int(length)))
          throw DataLayerError("Memória insuficiente para o resultado da consulta.");
      }
    }
  }
  SQLCloseCursor(stmt);
  return result;
}

}
