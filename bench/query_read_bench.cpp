// Reading a 100k-row result through Query (adapter, typed fields by name) against libpq
// alone reading the same rows, in one run. Prints the ratio; the goal is <= 1.3.
// Needs PG* pointing at a cluster (scripts/bench starts one).
#include "Database.h"
#include "Query.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int kRows = 100000;
const char* const kSelect = "select id, valor, nome, data from bench_leitura order by id";

PGconn* rawConnection() {
  static PGconn* conn = [] {
    PGconn* c = PQconnectdb("");
    if (PQstatus(c) != CONNECTION_OK) {
      std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
      std::exit(1);
    }
    PQclear(PQexec(c, "set client_min_messages = warning"));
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

void BM_LibpqAlone(benchmark::State& state) {
  PGconn* c = rawConnection();
  for (auto _ : state) {
    PGresult* r = PQexecParams(c, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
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
    if (n != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QueryThroughDataLayer(benchmark::State& state) {
  tarvo::Database db("Data_Base");
  db.adopt(rawConnection());
  for (auto _ : state) {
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
    if (q.recordCount() != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_LibpqAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_QueryThroughDataLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->UseRealTime();

// Keeps each benchmark's time per iteration to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median counts; otherwise the single run.
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") perIteration_[name] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians_.count(name)) perIteration_[name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& prefix) const {
    for (const auto& [name, t] : perIteration_)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }

private:
  std::map<std::string, double> perIteration_;
  std::set<std::string> medians_;
};

}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The table is built and read once before timing, so neither side pays for a cold cache.
  PQclear(PQexec(rawConnection(), kSelect));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double libpq = reporter.time("BM_LibpqAlone");
  const double query = reporter.time("BM_QueryThroughDataLayer");
  if (libpq > 0 && query > 0)
    std::printf("\nratio Query / libpq alone (100k rows, every field): %.3f  (goal <= 1.3)\n", query / libpq);
  PQclear(PQexec(rawConnection(), "drop table if exists bench_leitura"));
  PQfinish(rawConnection());
  benchmark::Shutdown();
  return 0;
}
