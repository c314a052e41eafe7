#include "TestSession.h"

#include "Database.h"

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>

namespace tarvo::test {

namespace {

std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {}, text[2048] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

}

std::unique_ptr<TestSession> TestSession::connect(const std::string& user) {
  if (odbcDriver()) return connectOdbc(user);
  return std::make_unique<TestSession>(connectRaw(user));
}

std::unique_ptr<TestSession> TestSession::connectOdbc(const std::string& user) {
  std::unique_ptr<TestSession> s(new TestSession());
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  s->env_ = env;
  s->dbc_ = dbc;
  const std::string cs = odbcConnectionString(user);
  if (!SQL_SUCCEEDED(
          SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
    throw std::runtime_error("cannot connect to the test cluster through ODBC: " + diagnostic(SQL_HANDLE_DBC, dbc));
  return s;
}

TestSession::TestSession(PgConnPtr conn) : owned_(std::move(conn)), pg_(owned_.get()) {}

TestSession::TestSession(PGconn* borrowed) : pg_(borrowed) {}

TestSession::~TestSession() {
  if (!dbc_) return;
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void* TestSession::handle() const { return dbc_ ? dbc_ : static_cast<void*>(pg_); }

bool TestSession::usable() const {
  if (!dbc_) return pg_ && PQstatus(pg_) == CONNECTION_OK;
  SQLUINTEGER dead = SQL_CD_FALSE;
  return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_FALSE;
}

bool TestSession::inTransaction() const {
  if (!dbc_) {
    const auto s = PQtransactionStatus(pg_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
  }
  SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
  SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr);
  return autocommit == SQL_AUTOCOMMIT_OFF;
}

void TestSession::exec(const std::string& sql) {
  if (!dbc_) return execRaw(pg_, sql);
  if (sql == "begin") {
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    return;
  }
  if (sql == "commit" || sql == "rollback") {
    if (!inTransaction()) return;
    const SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, dbc_, sql == "commit" ? SQL_COMMIT : SQL_ROLLBACK);
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!SQL_SUCCEEDED(r)) throw std::runtime_error(diagnostic(SQL_HANDLE_DBC, dbc_) + " [" + sql + "]");
    return;
  }
  rows(sql);
}

std::vector<std::vector<std::string>> TestSession::rows(const std::string& sql) {
  std::vector<std::vector<std::string>> out;
  if (!dbc_) {
    PGresult* r = PQexec(pg_, sql.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
      std::string err = PQresultErrorMessage(r);
      PQclear(r);
      throw std::runtime_error(err + " [" + sql + "]");
    }
    for (int i = 0; i < PQntuples(r); ++i) {
      out.emplace_back();
      for (int c = 0; c < PQnfields(r); ++c) out.back().push_back(PQgetisnull(r, i, c) ? "" : PQgetvalue(r, i, c));
    }
    PQclear(r);
    return out;
  }
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
  const SQLRETURN r = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
  if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
    const std::string err = diagnostic(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    throw std::runtime_error(err + " [" + sql + "]");
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  while (columns > 0 && SQL_SUCCEEDED(SQLFetch(stmt))) {
    out.emplace_back();
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      std::string value;
      char buffer[4096];
      SQLLEN indicator = 0;
      SQLRETURN g;
      while (SQL_SUCCEEDED(g = SQLGetData(stmt, SQLUSMALLINT(c), SQL_C_CHAR, buffer, sizeof buffer, &indicator))) {
        if (indicator == SQL_NULL_DATA) break;
        const size_t got =
            indicator == SQL_NO_TOTAL || size_t(indicator) >= sizeof buffer ? sizeof buffer - 1 : size_t(indicator);
        value.append(buffer, got);
        if (g == SQL_SUCCESS) break;
      }
      out.back().push_back(value);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return out;
}

std::string TestSession::scalar(const std::string& sql) {
  const auto r = rows(sql);
  return r.empty() || r[0].empty() ? "" : r[0][0];
}

void TestSession::handTo(Database& db) const {
  if (dbc_)
    db.adoptOdbc(dbc_);
  else
    db.adopt(pg_);
}

int TestSession::backendPid() {
  if (pid_ == 0) pid_ = pg_ ? PQbackendPID(pg_) : std::stoi(scalar("select pg_backend_pid()"));
  return pid_;
}

}
