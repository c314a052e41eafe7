// The simulation with its preview (PostingRun::simulate: emptying, generation, the three
// preview statements over TARVO_CTB.GENERATED_ENTRY, the findings read back, rollback) over
// the 1M-line benchmark set against the simulation alone through libpq (begin, the
// generation block, rollback), in one run, the two sides alternating. The library's side
// carries all its own work besides the preview, so the figure bounds the preview's cost
// from above. Prints
//   ratio preview: MEDIAN (goal <= 1.1)
// Needs PG* pointing at a cluster made with `db/install large` (scripts/bench starts one).
//   tarvo_bench_preview [PAIRS [COMPANY FROM TO]]   (default 2 pairs, company 900, 2025)
#include "BenchDatabase.h"
#include "Database.h"
#include "FindingsViewer.h"
#include "PostingPreview.h"
#include "PostingRun.h"
#include "PostingRunHost.h"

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

// The viewer's work without its window: nothing to show.
class NoViewer : public FindingsViewer {
public:
  void reload(const QString&, const QString&) override {}
  int rowCount() const override { return 0; }
  void show() override {}
};

class BenchHost : public PostingRunHost {
public:
  explicit BenchHost(const Selection& s) : s_(s) {}
  PostingSelection selection() override {
    PostingSelection p;
    p.companyCode = s_.company;
    p.companyText = QString::number(s_.company);
    p.startDate = s_.start;
    p.endDate = s_.end;
    return p;
  }
  bool branchListLoaded() override { return true; }
  void notify(Notice, const QString&) override {}
  bool confirm(const QString&) override { return true; }
  void focus(Field) override {}
  void validateChartStructure(double) override { throw std::runtime_error("the chart must be valid"); }
  std::unique_ptr<FindingsViewer> createFindingsViewer() override { return std::make_unique<NoViewer>(); }
  void setBusy(bool) override {}

private:
  Selection s_;
};

double simulateWithPreview(Database& db, const Selection& s) {
  BenchHost host(s);
  double pending = 0;
  const auto t = std::chrono::steady_clock::now();
  const PostingRun::Result r = PostingRun(db, host, pending).simulate();
  const double seconds = secondsSince(t);
  if (r.outcome != PostingRun::Outcome::Simulated || !r.preview) throw std::runtime_error("no preview");
  return seconds;
}

double simulationAlone(PGconn* c, const Selection& s) {
  const std::string call = "call tarvo_fis.pkg_contabilizacao$gera_contabilizacao(" +
                           std::to_string(qint64(s.company)) + ", 0, date '" +
                           s.start.toString(Qt::ISODate).toStdString() + "', timestamp '" +
                           s.end.toString(Qt::ISODate).toStdString() + " 00:00:00', 0)";
  const auto t = std::chrono::steady_clock::now();
  checkResult(PQexec(c, "begin"), "begin");
  checkResult(PQexec(c, call.c_str()), "generation");
  checkResult(PQexec(c, "rollback"), "rollback");
  return secondsSince(t);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  Selection s;
  if (argc > 4) {
    s.company = std::atof(argv[2]);
    s.start = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
    s.end = QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate);
  }
  try {
    PGconn* libraryConn = PQconnectdb("");
    PGconn* rawConn = PQconnectdb("");
    if (PQstatus(libraryConn) != CONNECTION_OK || PQstatus(rawConn) != CONNECTION_OK)
      throw std::runtime_error(std::string("no database: ") + PQerrorMessage(libraryConn));
    Database db(QStringLiteral("Data_Base"));
    db.adopt(libraryConn);
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
      // Alternate which side goes first, so that caches and machine noise hit both alike.
      double withPreview = 0, alone = 0;
      if (i % 2 == 0) {
        alone = simulationAlone(rawConn, s);
        withPreview = simulateWithPreview(db, s);
      } else {
        withPreview = simulateWithPreview(db, s);
        alone = simulationAlone(rawConn, s);
      }
      ratios.push_back(withPreview / alone);
      std::printf("pair %d: simulation with preview %.3f s, simulation alone %.3f s, ratio %.3f\n", i + 1,
                  withPreview, alone, ratios.back());
      std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("ratio preview: %.3f (goal <= 1.1)\n", median);
    db.dropHandle();
    PQfinish(libraryConn);
    PQfinish(rawConn);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo_bench_preview: %s\n", e.what());
    return 1;
  }
}
