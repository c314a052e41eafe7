#pragma once
// A raw libpq session on the test cluster for the database stand-in's tests: the ERP user
// (tarvo_demo, rights through SET ROLE TARVO_USER) or the schema owner.
#include "TestEnvironment.h"

#include <libpq-fe.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvo::test {

using Row = std::vector<std::string>;

// A bound parameter with the type the data layer binds it as.
struct Param {
  std::string value;
  Oid type;
  bool null = false;
  static Param number(const std::string& v) { return {v, 1700}; }
  static Param date(const std::string& v) { return {v, 1082}; }
  static Param timestamp(const std::string& v) { return {v, 1114}; }
  static Param text(const std::string& v) { return {v, 25}; }
  static Param nullNumber() { return {"", 1700, true}; }
};

class PgSession {
public:
  enum class As { ErpUser, Owner };

  explicit PgSession(As as = As::ErpUser) : conn_(connectRaw(as == As::ErpUser ? "tarvo_demo" : "tarvo")) {
    if (as == As::ErpUser) exec("SET ROLE TARVO_USER");
  }

  PGconn* raw() const { return conn_.get(); }
  int backendPid() const { return PQbackendPID(conn_.get()); }

  void exec(const std::string& sql, const std::vector<Param>& params = {}) { run(sql, params); }

  std::vector<Row> rows(const std::string& sql, const std::vector<Param>& params = {}) {
    Result r = run(sql, params);
    std::vector<Row> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      Row row;
      for (int j = 0; j < PQnfields(r.get()); ++j)
        row.push_back(PQgetisnull(r.get(), i, j) ? "<null>" : PQgetvalue(r.get(), i, j));
      out.push_back(std::move(row));
    }
    return out;
  }

  // First column of the first row; "<none>" without rows.
  std::string scalar(const std::string& sql, const std::vector<Param>& params = {}) {
    auto r = rows(sql, params);
    return r.empty() ? "<none>" : r.front().front();
  }

  std::vector<std::string> column(const std::string& sql, const std::vector<Param>& params = {}) {
    std::vector<std::string> out;
    for (auto& r : rows(sql, params)) out.push_back(r.front());
    return out;
  }

  // The failure's primary message and SQLSTATE, or nothing when the statement succeeds.
  struct Failure {
    std::string message;
    std::string sqlstate;
  };
  std::optional<Failure> failureOf(const std::string& sql, const std::vector<Param>& params = {}) {
    PGresult* r = execute(sql, params);
    std::optional<Failure> f;
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      const char* msg = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      f = Failure{msg ? msg : "", code ? code : ""};
    }
    PQclear(r);
    return f;
  }

private:
  struct ResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
  };
  using Result = std::unique_ptr<PGresult, ResultCloser>;

  PGresult* execute(const std::string& sql, const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<Oid> types;
    for (const auto& p : params) {
      values.push_back(p.null ? nullptr : p.value.c_str());
      types.push_back(p.type);
    }
    return PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(params.size()), types.data(), values.data(), nullptr,
                        nullptr, 0);
  }

  Result run(const std::string& sql, const std::vector<Param>& params) {
    Result r(execute(sql, params));
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
      throw std::runtime_error(std::string(PQresultErrorMessage(r.get())) + " [" + sql + "]");
    return r;
  }

  PgConnPtr conn_;
};

}
