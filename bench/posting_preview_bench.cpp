// The simulation with its preview against the same simulation without it, both through the
// library (the posting pipeline's simulation: emptying, generation, findings read back, rollback; the
// preview adds its statements over TARVO_CTB.GENERATED_ENTRY, and the bookkeeping checks read
// after it their one statement over the same lines), over the 1M-line benchmark
// set, in one run, the two sides alternating, each after the same vacuum and checkpoint
// (untimed). Prints the quartiles and
//   ratio preview: MEDIAN (goal <= 1.1)
// Needs PG* pointing at a cluster made with `db/install large` (scripts/bench starts one).
//   tarvo_bench_preview [PAIRS [COMPANY FROM TO]]   (default 5 pairs, company 900, 2025)
#include "BenchDatabase.h"
#include "PairedRatio.h"
#include "Database.h"
#include "FakePostingHost.h"
#include "PostingPipeline.h"
#include "PostingPreview.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarvo;
using namespace tarvo::bench;

namespace {

struct Selection {
  double company = 900;  // "Atacado Benchmark Ltda", 1M movement lines over 2025
  QDate start{2025, 1, 1};
  QDate end{2025, 12, 31};
};

double simulate(Database& db, const Selection& s, bool preview) {
  test::FakePostingHost host(db);
  host.readsFindings = false;  // both sides measure the generation and the preview, not the findings
  PostingSelection p;
  p.companyCode = s.company;
  p.companyText = QString::number(s.company);
  p.startDate = s.start;
  p.endDate = s.end;
  double pending = 0;
  const auto t = std::chrono::steady_clock::now();
  const PostingPipeline::Result r =
      PostingPipeline(db, host, pending, std::nullopt).run(p, PostingPipeline::simulation(preview));
  const double seconds = secondsSince(t);
  if (r.outcome != PostingPipeline::Outcome::Simulated || bool(r.preview) != preview)
    throw std::runtime_error(preview ? "no preview" : "a preview nobody asked for");
  if (bool(r.ecdChecks) != preview)
    throw std::runtime_error(preview ? "no bookkeeping checks" : "bookkeeping checks nobody asked for");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Selection s;
  if (argc > 4) {
    s.company = std::atof(argv[2]);
    s.start = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
    s.end = QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate);
  }
  try {
    PGconn* conn = PQconnectdb("");
    if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(std::string("no database: ") + PQerrorMessage(conn));
    Database db(QStringLiteral("Data_Base"));
    db.adopt(conn);
    PairedRatio ratio;
    for (int i = 0; i < pairs; ++i) {
      // Alternate which side goes first, so that caches and machine noise hit both alike.
      // Each side after the same vacuum and checkpoint: a rolled-back simulation leaves a
      // year of dead entry lines behind, which the server would otherwise clean up during
      // the next side.
      const auto side = [&](bool preview) {
        levelPostingTables(conn);
        return simulate(db, s, preview);
      };
      double withPreview = 0, alone = 0;
      if (i % 2 == 0) {
        alone = side(false);
        withPreview = side(true);
      } else {
        withPreview = side(true);
        alone = side(false);
      }
      ratio.add(alone, withPreview);
      std::printf("pair %d: simulation with preview %.3f s, without %.3f s, ratio %.3f\n", i + 1, withPreview, alone,
                  withPreview / alone);
      std::fflush(stdout);
    }
    ratio.print("preview", 1.1);
    db.dropHandle();
    PQfinish(conn);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo_bench_preview: %s\n", e.what());
    return 1;
  }
}
