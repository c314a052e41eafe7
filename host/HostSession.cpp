#include "HostSession.h"

#include <stdexcept>

HostSession::HostSession(const std::string& conninfo) {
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
}

void HostSession::exec(const char* sql, const std::vector<std::string>& values, const char* failure) {
  std::vector<const char*> v;
  for (const auto& s : values) v.push_back(s.c_str());
  PGresult* r = PQexecParams(conn_, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
  const auto st = PQresultStatus(r);
  std::string err = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(std::string(failure) + ": " + err);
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
