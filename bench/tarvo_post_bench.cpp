// tarvo-post's posting run as a scheduler starts it (the whole program: connection and
// session set-up, selection checked against the lists, scope lock, run record, checks,
// generation with its commit, findings read back, entry count) over the 1M-line benchmark
// set against the generation block alone through libpq, in one run, the two sides
// alternating, each after the same vacuum and checkpoint (untimed). Prints each pair, the
// quartiles and
//   ratio tarvo_post: MEDIAN (goal <= 1.05)
// Needs PG* pointing at a cluster made with `db/install large` (scripts/bench starts one).
//   tarvo_bench_tarvo_post [PAIRS [COMPANY FROM TO]]
// PAIRS defaults to 5; on the large set each side takes 30 to 60 s. A quick check on the
// demo set: tarvo_bench_tarvo_post 2 1 2025-01-01 2025-03-31
#include "BenchDatabase.h"
#include "PairedRatio.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

using namespace tarvo::bench;

namespace {

double runCommand(const PostingBenchSelection& selection) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains(QStringLiteral("TARVO_ROLE_PASSWORD")))  // the stand-in never receives it
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QStringLiteral("ROLEPASSWORDFORBENCHMARKS0001"));
  p.setProcessEnvironment(env);
  const auto t = std::chrono::steady_clock::now();
  p.start(QStringLiteral(TARVO_POST_EXE),
          {QStringLiteral("--company"), QString::number(selection.company), QStringLiteral("--from"),
           QString::fromStdString(selection.from), QStringLiteral("--to"), QString::fromStdString(selection.to),
           QStringLiteral("--json")});
  if (!p.waitForFinished(600000)) throw std::runtime_error("tarvo-post did not end");
  const double s = secondsSince(t);
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw std::runtime_error("tarvo-post failed: " + p.readAllStandardError().toStdString());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    int pairs = 0;
    const PostingBenchSelection selection = postingSelectionFrom(argc, argv, pairs, 5);
    PGconn* raw = PQconnectdb("");
    if (PQstatus(raw) != CONNECTION_OK) throw std::runtime_error(std::string("no database: ") + PQerrorMessage(raw));
    preparePostingSelection(raw, selection);
    PairedRatio ratio;
    for (int i = 0; i < pairs; ++i) {
      double command = 0, alone = 0;
      // Alternate which side goes first, so that table growth and caches hit both alike.
      if (i % 2 == 0) {
        levelPostingTables(raw);
        alone = runGenerationBlockAlone(raw, selection);
        levelPostingTables(raw);
        command = runCommand(selection);
      } else {
        levelPostingTables(raw);
        command = runCommand(selection);
        levelPostingTables(raw);
        alone = runGenerationBlockAlone(raw, selection);
      }
      ratio.add(alone, command);
      std::printf("pair %d: tarvo-post %.2f s, generation block alone %.2f s, ratio %.3f\n", i + 1, command, alone,
                  command / alone);
      std::fflush(stdout);
    }
    ratio.print("tarvo_post", 1.05);
    PQfinish(raw);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo_bench_tarvo_post: %s\n", e.what());
    return 1;
  }
}
