// tarvo-post's posting run as a scheduler starts it (the whole program: connection and
// session set-up, selection checked against the lists, scope lock, run record, checks,
// generation with its commit, findings read back, entry count) over the 1M-line benchmark
// set against the generation block alone through libpq, in one run, the two sides
// alternating. Prints
//   ratio tarvo_post: MEDIAN (goal <= 1.1)
// Needs PG* pointing at a cluster made with `db/install large` (scripts/bench starts one).
//   tarvo_bench_tarvo_post [PAIRS]     (default 2; each side takes about 40 s)
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarvo::bench;

namespace {

double runCommand() {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains(QStringLiteral("TARVO_ROLE_PASSWORD")))  // the stand-in never receives it
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QStringLiteral("ROLEPASSWORDFORBENCHMARKS0001"));
  p.setProcessEnvironment(env);
  const auto t = std::chrono::steady_clock::now();
  p.start(QStringLiteral(TARVO_POST_EXE), {QStringLiteral("--company"), QStringLiteral("900"), QStringLiteral("--from"),
                                            QStringLiteral("2025-01-01"), QStringLiteral("--to"),
                                            QStringLiteral("2025-12-31"), QStringLiteral("--json")});
  if (!p.waitForFinished(600000)) throw std::runtime_error("tarvo-post did not end");
  const double s = secondsSince(t);
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw std::runtime_error("tarvo-post failed: " + p.readAllStandardError().toStdString());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  try {
    PGconn* raw = PQconnectdb("");
    if (PQstatus(raw) != CONNECTION_OK) throw std::runtime_error(std::string("no database: ") + PQerrorMessage(raw));
    PGresult* r = PQexec(raw, "select count(*) from tarvo_fis.movimento where codigo_empresa = 900");
    const std::string present = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "0";
    PQclear(r);
    if (present == "0") throw std::runtime_error("no benchmark set: run db/install large first");
    // The run re-validates a chart marked invalid; this figure is about the generation.
    checkResult(PQexec(raw, "update tarvo_fis.conta_contabil set estrutura_valida = 1 "
                      "where codigo_empresa = 900 and estrutura_valida = 0"),
          "chart");
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
      double command = 0, alone = 0;
      // Alternate which side goes first, so that table growth and caches hit both alike.
      if (i % 2 == 0) {
        alone = runGenerationBlockAlone(raw);
        command = runCommand();
      } else {
        command = runCommand();
        alone = runGenerationBlockAlone(raw);
      }
      ratios.push_back(command / alone);
      std::printf("pair %d: tarvo-post %.2f s, generation block alone %.2f s, ratio %.3f\n", i + 1, command, alone,
                  ratios.back());
      std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("per-pair ratios from %.3f to %.3f over %zu pairs\n", ratios.front(), ratios.back(), n);
    std::printf("ratio tarvo_post: %.3f (goal <= 1.1)\n", median);
    PQfinish(raw);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo_bench_tarvo_post: %s\n", e.what());
    return 1;
  }
}
