#pragma once
// The benchmarks' own libpq side: the connection PG* points at, statements that must not
// fail, the findings set and the large generation block they measure against.
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tarvo::bench {

inline void execOrExit(PGconn* c, const char* sql) {
  PGresult* r = PQexec(c, sql);
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s", sql, PQresultErrorMessage(r));
    std::exit(1);
  }
  PQclear(r);
}

// A benchmark without its database has nothing to measure: it says why and ends.
inline PGconn* connectOrExit() {
  PGconn* c = PQconnectdb("");
  if (PQstatus(c) != CONNECTION_OK) {
    std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
    std::exit(1);
  }
  execOrExit(c, "set client_min_messages = warning");
  return c;
}

// Only the generated findings in the table, so both sides read the same rows.
inline void replaceFindings(PGconn* c, int rows) {
  execOrExit(c, "delete from tarvo_fis.inconsistencia_contabilizacao");
  execOrExit(c, ("select demo.generate_inconsistencies(" + std::to_string(rows) + ")").c_str());
}

// Takes the result; throws with the server's message when the statement failed.
inline void checkResult(PGresult* r, const char* what) {
  const auto st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    const std::string e = std::string(what) + ": " + PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(e);
  }
  PQclear(r);
}

inline double secondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The reference of the posting benchmarks: the generation block on the large set (company
// 900, all of 2025) called through libpq alone, in its own transaction.
inline double runGenerationBlockAlone(PGconn* c) {
  const auto t = std::chrono::steady_clock::now();
  checkResult(PQexec(c, "begin"), "begin");
  checkResult(PQexec(c, "call tarvo_fis.pkg_contabilizacao$gera_contabilizacao(900, 0, date '2025-01-01', "
                        "timestamp '2025-12-31 00:00:00', 0)"),
              "generation");
  checkResult(PQexec(c, "commit"), "commit");
  return secondsSince(t);
}

}  // namespace tarvo::bench
