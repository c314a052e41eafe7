#pragma once
// The benchmarks' own libpq side: the connection PG* points at, statements that must not
// fail, the findings set and the large generation block they measure against.
#include <libpq-fe.h>

#include <algorithm>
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

// What the posting benchmarks post: the large set's company over all of 2025 unless the
// command line names another (a quick check on the demo set: 1 2025-01-01 2025-03-31).
struct PostingBenchSelection {
  int company = 900;
  std::string from = "2025-01-01";  // ISO dates, whole days
  std::string to = "2025-12-31";
};

// [PAIRS [COMPANY FROM TO]] from argv; PAIRS defaults to `defaultPairs`.
inline PostingBenchSelection postingSelectionFrom(int argc, char** argv, int& pairs, int defaultPairs) {
  pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultPairs;
  PostingBenchSelection s;
  if (argc > 4) {
    s.company = std::atoi(argv[2]);
    s.from = argv[3];
    s.to = argv[4];
  } else if (argc > 2) {
    throw std::runtime_error("usage: [PAIRS [COMPANY FROM TO]] (dates as YYYY-MM-DD)");
  }
  return s;
}

// The company must have movement to post; its chart is marked valid, since the run would
// otherwise re-validate it and this figure is about the generation.
inline void preparePostingSelection(PGconn* c, const PostingBenchSelection& s) {
  const std::string company = std::to_string(s.company);
  const char* values[] = {company.c_str()};
  PGresult* r = PQexecParams(c, "select count(*) from tarvo_fis.movimento where codigo_empresa = $1::numeric", 1,
                             nullptr, values, nullptr, nullptr, 0);
  const std::string present = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "0";
  PQclear(r);
  if (present == "0")
    throw std::runtime_error("company " + company + " has no movement" +
                             (s.company == 900 ? ": run db/install large first" : ""));
  checkResult(PQexecParams(c,
                           "update tarvo_fis.conta_contabil set estrutura_valida = 1 "
                           "where codigo_empresa = $1::numeric and estrutura_valida = 0",
                           1, nullptr, values, nullptr, nullptr, 0),
              "chart");
}

// Before each side, untimed: the tables the generation rewrites (its entries and the
// findings) vacuumed and analysed, and every dirty page written, so that neither side
// starts on the dead rows or the pending write-back of the other.
inline void levelPostingTables(PGconn* c) {
  checkResult(PQexec(c, "vacuum analyze tarvo_fis.lancamento_contabil"), "vacuum");
  checkResult(PQexec(c, "vacuum analyze tarvo_fis.inconsistencia_contabilizacao_dados"), "vacuum");
  checkResult(PQexec(c, "checkpoint"), "checkpoint");
}

// The reference of the posting benchmarks: the generation block over the selection called
// through libpq alone, in its own transaction.
inline double runGenerationBlockAlone(PGconn* c, const PostingBenchSelection& s) {
  const std::string company = std::to_string(s.company);
  const char* values[] = {company.c_str(), s.from.c_str(), s.to.c_str()};
  const auto t = std::chrono::steady_clock::now();
  checkResult(PQexec(c, "begin"), "begin");
  checkResult(PQexecParams(c,
                           "call tarvo_fis.pkg_contabilizacao$gera_contabilizacao($1::numeric, 0, $2::date, "
                           "$3::date::timestamp, 0)",
                           3, nullptr, values, nullptr, nullptr, 0),
              "generation");
  checkResult(PQexec(c, "commit"), "commit");
  return secondsSince(t);
}

}  // namespace tarvo::bench
