// The posting run (the posting pipeline: checks, confirmation, emptying, generation with its commit,
// the findings read back for the viewer) over the 1M-line benchmark set against the
// generation block alone through libpq, in one run, the two sides alternating, each after
// the same vacuum and checkpoint (untimed). Prints each pair, the quartiles and
//   ratio posting_run: MEDIAN (goal <= 1.05)
// Needs PG* pointing at a cluster made with `db/install large` (scripts/bench starts one).
//   tarvo_bench_posting_run [PAIRS [COMPANY FROM TO]]
// PAIRS defaults to 5; on the large set each side takes 30 to 60 s. A quick check on the
// demo set: tarvo_bench_posting_run 2 1 2025-01-01 2025-03-31
#include "BenchDatabase.h"
#include "PairedRatio.h"
#include "Database.h"
#include "FakePostingHost.h"
#include "PostingPipeline.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

using namespace tarvo;
using namespace tarvo::bench;

namespace {

PostingSelection pipelineSelection(const PostingBenchSelection& selection) {
  PostingSelection s;
  s.companyCode = selection.company;
  s.companyText = QString::number(selection.company);  // only the viewer's heading reads it
  s.startDate = QDate::fromString(QString::fromStdString(selection.from), Qt::ISODate);
  s.endDate = QDate::fromString(QString::fromStdString(selection.to), Qt::ISODate);
  return s;
}

// A user who confirms the posting and declines to view the findings; the viewer still reads
// every finding, as the window's does. No record: the run alone against the block alone.
double runPosting(Database& db, const PostingBenchSelection& selection) {
  test::FakePostingHost host(db);
  double pending = 0;
  const auto t = std::chrono::steady_clock::now();
  const PostingPipeline::Result r = PostingPipeline(db, host, pending, std::nullopt).post(pipelineSelection(selection));
  const double s = secondsSince(t);
  if (r.outcome != PostingPipeline::Outcome::Posted) throw std::runtime_error("the posting run did not post");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    int pairs = 0;
    const PostingBenchSelection selection = postingSelectionFrom(argc, argv, pairs, 5);
    if (!QDate::fromString(QString::fromStdString(selection.from), Qt::ISODate).isValid() ||
        !QDate::fromString(QString::fromStdString(selection.to), Qt::ISODate).isValid())
      throw std::runtime_error("dates as YYYY-MM-DD");
    PGconn* libraryConn = PQconnectdb("");
    PGconn* rawConn = PQconnectdb("");
    if (PQstatus(libraryConn) != CONNECTION_OK || PQstatus(rawConn) != CONNECTION_OK)
      throw std::runtime_error(std::string("no database: ") + PQerrorMessage(libraryConn));
    preparePostingSelection(rawConn, selection);
    Database db(QStringLiteral("Data_Base"));
    db.adopt(libraryConn);

    PairedRatio ratio;
    for (int i = 0; i < pairs; ++i) {
      double run = 0, alone = 0;
      // Alternate which side goes first, so that caches and machine noise hit both alike.
      if (i % 2 == 0) {
        levelPostingTables(rawConn);
        alone = runGenerationBlockAlone(rawConn, selection);
        levelPostingTables(rawConn);
        run = runPosting(db, selection);
      } else {
        levelPostingTables(rawConn);
        run = runPosting(db, selection);
        levelPostingTables(rawConn);
        alone = runGenerationBlockAlone(rawConn, selection);
      }
      ratio.add(alone, run);
      std::printf("pair %d: posting run %.2f s, generation block alone %.2f s, ratio %.3f\n", i + 1, run, alone,
                  run / alone);
      std::fflush(stdout);
    }
    ratio.print("posting_run", 1.05);
    db.dropHandle();
    PQfinish(libraryConn);
    PQfinish(rawConn);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo_bench_posting_run: %s\n", e.what());
    return 1;
  }
}
