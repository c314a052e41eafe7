// The structure validation window re-validating 1,000 roots (worker thread, root query,
// emptying, one routine call and commit per root, the bar and label handed to the GUI
// thread) against the same 1,000 routine calls made through libpq alone, in one run, the two
// sides alternating; the ratio is the median of the rounds' ratios. The window's fixed
// 600 ms pause is left out. Goal: ratio <= 1.1.
// Needs PG* pointing at a cluster with the database stand-in (scripts/bench starts one).
#include "WindowChildren.h"
#include "BenchDatabase.h"
#include "Database.h"
#include "Dialogs.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRoots = 1000;
constexpr const char* kCompany = "950";
constexpr double kCompanyCode = 950;

PGconn* rawConnection() {
  static PGconn* conn = tarvo::bench::connectOrExit();
  return conn;
}

void exec(const std::string& sql) {
  PGresult* r = PQexec(rawConnection(), sql.c_str());
  const auto st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s\n%s", sql.c_str(), PQresultErrorMessage(r));
    std::exit(1);
  }
  PQclear(r);
}

void removeChart() {
  exec("delete from tarvo_fis.conta_contabil where codigo_empresa = 950");
  exec("delete from tarvo.empresas_permitidas where codigo_empresa = 950");
  exec("delete from tarvo_fis.empresa where codigo_empresa = 950");
}

// Company 950: the level-1 account "1" and, under it, 1,000 sound accounts "1.k" marked
// invalid, each its own root.
void createChart() {
  removeChart();
  exec("insert into tarvo_fis.empresa (codigo_empresa, razao_social) values (950, 'BENCH VALIDACAO')");
  exec("insert into tarvo.empresas_permitidas (codigo_empresa) values (950)");
  exec(
      "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, classificacao, "
      "descricao, nivel, estrutura_valida, ativa) values (9500000, 950, '1', 'ATIVO', 1, 1, 1)");
  exec(
      "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, classificacao, "
      "descricao, nivel, estrutura_valida, ativa) select 9500000 + k, 950, '1.' || k, "
      "'CONTA ' || k, 2, 0, 1 from generate_series(1, " +
      std::to_string(kRoots) + ") k");
  exec("vacuum analyze tarvo_fis.conta_contabil");
}

void markInvalid() {
  exec(
      "update tarvo_fis.conta_contabil set estrutura_valida = 0 "
      "where codigo_empresa = 950 and classificacao <> '1'");
}

// The roots in the order the window takes them (descending text).
std::vector<std::string> roots() {
  std::vector<std::string> r;
  for (int k = 1; k <= kRoots; ++k) r.push_back("1." + std::to_string(k));
  std::sort(r.begin(), r.end(), std::greater<>());
  return r;
}

// What hand-written libpq code does: one call per root, committed by itself.
void validateThroughLibpq(const std::vector<std::string>& order) {
  const char* sql = "CALL tarvo_fis.pkg_conta_contabil$atualizaestruturavalida($1, $2)";
  const Oid types[] = {1700, 25};
  for (const std::string& root : order) {
    const char* values[] = {kCompany, root.c_str()};
    PGresult* r = PQexecParams(rawConnection(), sql, 2, types, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      std::fprintf(stderr, "call failed: %s", PQresultErrorMessage(r));
      std::exit(1);
    }
    PQclear(r);
  }
}

// Answers the completion message and shows windows with a plain modal loop.
class BenchDialogs : public tarvo::Dialogs {
public:
  tarvo::ModalResult message(tarvo::MessageKind, const QString& text, tarvo::MessageButtons) override {
    messages << text;
    return tarvo::ModalResult::Ok;
  }
  tarvo::ModalResult printDialog(QPrinter&) override { return tarvo::ModalResult::Cancel; }
  tarvo::ModalResult showModal(QDialog* window) override { return tarvo::modalResultFromCode(window->exec()); }
  QStringList messages;
};

void validateThroughWindow() {
  std::unique_ptr<tarvo::TF_ValidacaoEstruturaPlanoContas> form(
      tarvo::CreateForm<tarvo::TF_ValidacaoEstruturaPlanoContas>(kCompanyCode));
  form->setStartPauseMs(0);
  tarvo::Dialogs::current().showModal(form.get());
  if (!form->completed() || tarvo::test::child<QProgressBar>(form, "ProgressBar1")->value() != kRoots) {
    std::fprintf(stderr, "the validation did not complete\n");
    std::exit(1);
  }
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double libpqSeconds = 0;
double windowSeconds = 0;
std::vector<double> roundRatios;  // window / libpq of each round's adjacent pair

void BM_ValidationWindowAgainstLibpqAlone(benchmark::State& state) {
  const std::vector<std::string> order = roots();
  int round = 0;
  for (auto _ : state) {
    double taken[2] = {0, 0};  // libpq, window
    // Alternate which side goes first, so drift hits both; each side starts from the same
    // freshly vacuumed chart.
    for (int side = 0; side < 2; ++side) {
      const bool window = (side + round) % 2 == 0;
      state.PauseTiming();
      markInvalid();
      exec("vacuum tarvo_fis.conta_contabil");
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      if (window)
        validateThroughWindow();
      else
        validateThroughLibpq(order);
      taken[window ? 1 : 0] = seconds(std::chrono::steady_clock::now() - start);
    }
    libpqSeconds += taken[0];
    windowSeconds += taken[1];
    roundRatios.push_back(taken[1] / taken[0]);
    ++round;
  }
  state.counters["janela_s"] = windowSeconds / round;
  state.counters["libpq_s"] = libpqSeconds / round;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

BENCHMARK(BM_ValidationWindowAgainstLibpqAlone)->Iterations(8)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  createChart();
  tarvo::Database database(QStringLiteral("Data_Base"));
  BenchDialogs bench;
  tarvo::Dialogs::install(&bench);
  {
    // One round of each side before timing, so that neither pays for a cold cache.
    markInvalid();
    validateThroughLibpq(roots());
    markInvalid();
    validateThroughWindow();
    benchmark::RunSpecifiedBenchmarks();
  }
  tarvo::Dialogs::install(nullptr);
  if (libpqSeconds > 0) {
    // The median of the rounds' ratios: the shared machine's load shifts between rounds.
    std::printf("\nsums of all rounds: window %.2f s, libpq alone %.2f s (%.3f)\n", windowSeconds, libpqSeconds,
                windowSeconds / libpqSeconds);
    std::printf("ratio structure validation window / libpq alone (1000 roots): %.3f (goal <= 1.1)\n",
                median(roundRatios));
  }
  database.close();
  removeChart();
  PQfinish(rawConnection());
  benchmark::Shutdown();
  return 0;
}
