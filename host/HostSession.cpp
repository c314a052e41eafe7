#include "HostSession.h"

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>

namespace {

std::string odbcError(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {}, text[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) return "?";
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

}

HostSession::HostSession(const std::string& conninfo, const std::string& odbc) {
  if (!odbc.empty()) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const SQLRETURN r =
        SQLDriverConnect(dbc, nullptr, (SQLCHAR*)odbc.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
      // The driver's words may quote the connection string: only the state is told.
      SQLCHAR state[6] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, nullptr, 0, &length);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      SQLFreeHandle(SQL_HANDLE_ENV, env);
      throw std::runtime_error("cannot connect through ODBC: SQLSTATE " + std::string(reinterpret_cast<char*>(state)));
    }
    env_ = env;
    odbc_ = dbc;
    return;
  }
  conn_ = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string msg = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw std::runtime_error("cannot connect: " + msg);
  }
}

HostSession::~HostSession() {
  if (conn_) PQfinish(conn_);
  if (odbc_) {
    SQLDisconnect(odbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, odbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
}

void HostSession::exec(const char* sql, const std::vector<std::string>& values, const char* failure) {
  if (odbc_) return execOdbc(sql, values, failure);
  std::vector<const char*> v;
  for (const auto& s : values) v.push_back(s.c_str());
  PGresult* r = PQexecParams(conn_, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
  const auto st = PQresultStatus(r);
  std::string err = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(std::string(failure) + ": " + err);
}

// The same statement with "?" for each "$n" (they are used in order, once each).
void HostSession::execOdbc(const char* sql, const std::vector<std::string>& values, const char* failure) {
  std::string text;
  for (const char* p = sql; *p; ++p) {
    if (*p == '$' && p[1] >= '1' && p[1] <= '9') {
      text += '?';
      while (p[1] >= '0' && p[1] <= '9') ++p;
    } else {
      text += *p;
    }
  }
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, odbc_, &stmt);
  std::vector<SQLLEN> lengths(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    lengths[i] = SQLLEN(values[i].size());
    SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                     std::max<SQLULEN>(1, values[i].size()), 0, const_cast<char*>(values[i].c_str()), lengths[i],
                     &lengths[i]);
  }
  const SQLRETURN r = SQLExecDirect(stmt, (SQLCHAR*)text.c_str(), SQL_NTS);
  const std::string err = SQL_SUCCEEDED(r) || r == SQL_NO_DATA ? std::string() : odbcError(SQL_HANDLE_STMT, stmt);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  if (!err.empty()) throw std::runtime_error(std::string(failure) + ": " + err);
}

std::string HostSession::serverName() const {
  if (!odbc_) return std::string("host=") + PQhost(conn_) + " port=" + PQport(conn_) + " dbname=" + PQdb(conn_);
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  SQLGetInfo(odbc_, SQL_SERVER_NAME, name, sizeof name, &length);
  return reinterpret_cast<char*>(name);
}

std::string HostSession::userName() const {
  if (!odbc_) return PQuser(conn_);
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  SQLGetInfo(odbc_, SQL_USER_NAME, name, sizeof name, &length);
  return reinterpret_cast<char*>(name);
}

void HostSession::prepareErpSession(const std::string& company) {
  exec("set role tarvo_user");
  exec("call tarvo.set_nls_parameters()");
  exec("call tarvo.pkg_tarvo$set_empresa($1::numeric)", {company.empty() ? "1" : company});
}

void HostSession::writeHandOver(const std::vector<std::pair<std::string, std::string>>& params) {
  int position = 1;
  for (const auto& [name, value] : params) {
    exec("insert into tarvo.tarvo_session (name, c_value, n_value) values ($1, $2, $3::numeric)",
         {"*BDE*" + name, value, std::to_string(position++)}, "cannot write the hand-over rows");
  }
}
