// Reading a 100k-row result through Query (adapter, typed fields by name) against libpq
// alone reading the same rows. The two sides alternate (libpq, Query, libpq, Query, ...)
// and the figure is the median of the per-pair ratios; the goal is <= 1.1. A line before
// it says how much of that building Qt's own value types takes by itself.
// Needs PG* pointing at a cluster (scripts/bench starts one).
#include "BenchDatabase.h"
#include "Database.h"
#include "PairedRatio.h"
#include "Query.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 100000;
const char* const kSelect = "select id, valor, nome, data from bench_leitura order by id";

PGconn* rawConnection() {
  static PGconn* conn = [] {
    PGconn* c = tarvo::bench::connectOrExit();
    PQclear(PQexec(c, "drop table if exists bench_leitura"));
    const std::string create =
        "create table bench_leitura as select g id, (g * 1.25)::numeric(14,2) valor, "
        "'Razão social número ' || g nome, timestamp '2024-01-01' + g * interval '1 minute' data "
        "from generate_series(1, " + std::to_string(kRows) + ") g";
    PQclear(PQexec(c, create.c_str()));
    PQclear(PQexec(c, "vacuum analyze bench_leitura"));
    return c;
  }();
  return conn;
}

// What hand-written libpq code does with each row: numbers parsed, text copied, the
// date-time split into its parts.
struct RawRow {
  long long id;
  double valor;
  std::string nome;
  int dt[6];
};

void parseTimestamp(const char* s, int* out) {
  auto num = [&](int from, int len) {
    int v = 0;
    std::from_chars(s + from, s + from + len, v);
    return v;
  };
  out[0] = num(0, 4); out[1] = num(5, 2); out[2] = num(8, 2);
  out[3] = num(11, 2); out[4] = num(14, 2); out[5] = num(17, 2);
}

// One reading of every row with libpq alone; returns the rows read.
int readWithLibpq() {
  PGresult* r = PQexecParams(rawConnection(), kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int n = PQntuples(r);
  RawRow row{};
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const char* id = PQgetvalue(r, i, 0);
    std::from_chars(id, id + PQgetlength(r, i, 0), row.id);
    const char* v = PQgetvalue(r, i, 1);
    std::from_chars(v, v + PQgetlength(r, i, 1), row.valor);
    row.nome.assign(PQgetvalue(r, i, 2), PQgetlength(r, i, 2));
    parseTimestamp(PQgetvalue(r, i, 3), row.dt);
    sum += row.valor + double(row.id) + double(row.nome.size()) + row.dt[5];
  }
  benchmark::DoNotOptimize(sum);
  PQclear(r);
  return n;
}

// libpq again, building the values the data layer hands out (QString, QDateTime) in the
// plainest way: what any layer returning Qt's types pays before doing anything of its own.
int readWithLibpqIntoQtValues() {
  PGresult* r = PQexecParams(rawConnection(), kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int n = PQntuples(r);
  double sum = 0;
  int dt[6];
  for (int i = 0; i < n; ++i) {
    long long id = 0;
    double valor = 0;
    const char* s = PQgetvalue(r, i, 0);
    std::from_chars(s, s + PQgetlength(r, i, 0), id);
    s = PQgetvalue(r, i, 1);
    std::from_chars(s, s + PQgetlength(r, i, 1), valor);
    const QString nome = QString::fromUtf8(PQgetvalue(r, i, 2), PQgetlength(r, i, 2));
    parseTimestamp(PQgetvalue(r, i, 3), dt);
    const QDateTime data(QDate(dt[0], dt[1], dt[2]), QTime(dt[3], dt[4], dt[5]), Qt::OffsetFromUTC, 0);
    sum += valor + double(id) + double(nome.size()) + data.time().second();
  }
  benchmark::DoNotOptimize(sum);
  PQclear(r);
  return n;
}

// The same through the data layer, as the library's code reads rows.
int readWithQuery() {
  tarvo::Query q("Data_Base");
  q.addLine("select id, valor, nome, data");
  q.addLine("  from bench_leitura order by id");
  q.open();
  double sum = 0;
  for (; !q.eof(); q.next()) {
    const qint64 id = q.field("ID").asInteger();
    const double valor = q.field("VALOR").asFloat();
    const QString nome = q.field("NOME").asString();
    const QDateTime data = q.field("DATA").asDateTime();
    sum += valor + double(id) + double(nome.size()) + data.time().second();
  }
  benchmark::DoNotOptimize(sum);
  return q.recordCount();
}

double secondsOf(int (*read)(), benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  if (read() != kRows) state.SkipWithError("wrong row count");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PairedRatio queryRatio;
PairedRatio qtValuesRatio;
PairedRatio overQtValuesRatio;

// Each iteration is one pair: libpq, then Query; libpq with Qt's values in between, for the
// spread line only.
void BM_LibpqThenQuery(benchmark::State& state) {
  tarvo::Database db("Data_Base");
  db.adopt(rawConnection());
  for (auto _ : state) {
    const double libpq = secondsOf(readWithLibpq, state);
    const double qtValues = secondsOf(readWithLibpqIntoQtValues, state);
    const double query = secondsOf(readWithQuery, state);
    queryRatio.add(libpq, query);
    qtValuesRatio.add(libpq, qtValues);
    overQtValuesRatio.add(qtValues, query);
  }
  state.SetItemsProcessed(state.iterations() * 3 * kRows);
}

BENCHMARK(BM_LibpqThenQuery)->Unit(benchmark::kMillisecond)->Iterations(31)->UseRealTime();

}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The table is built and read once before timing, so neither side pays for a cold cache.
  PQclear(PQexec(rawConnection(), kSelect));
  benchmark::RunSpecifiedBenchmarks();
  std::printf("query_read: libpq building QString and QDateTime takes %.3f of libpq alone (median, "
              "quartiles %.3f .. %.3f); Query takes %.3f of that (quartiles %.3f .. %.3f)\n",
              qtValuesRatio.median(), qtValuesRatio.quantile(0.25), qtValuesRatio.quantile(0.75),
              overQtValuesRatio.median(), overQtValuesRatio.quantile(0.25), overQtValuesRatio.quantile(0.75));
  queryRatio.print("query_read", 1.1);
  PQclear(PQexec(rawConnection(), "drop table if exists bench_leitura"));
  PQfinish(rawConnection());
  benchmark::Shutdown();
  return 0;
}
