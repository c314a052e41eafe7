// The posting run (PostingRun: checks, confirmation, emptying, generation with its commit,
// the findings read back for the viewer) over the 1M-line benchmark set against the
// generation block alone through libpq, in one run, the two sides alternating. Prints
//   ratio posting_run: MEDIAN (goal <= 1.1)
// with the per-pair ratios. Needs PG* pointing at a cluster made with `db/install large`
// (scripts/bench starts one).
//   tarvo_bench_posting_run [PAIRS]     (default 2; each side takes about 40 s)
#include "BenchDatabase.h"
#include "Database.h"
#include "FindingsViewer.h"
#include "PostingRun.h"
#include "PostingRunHost.h"
#include "Query.h"
#include "FindingsTable.h"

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

constexpr double kCompany = 900;  // "Atacado Benchmark Ltda", 1M movement lines over 2025
const QDate kStart(2025, 1, 1);
const QDate kEnd(2025, 12, 31);

// The viewer's work without its window: the viewer's own statement, every row read.
class QueryFindings : public FindingsViewer {
public:
  explicit QueryFindings(Database& db) : q_(db) {
    q_.setSql(FindingsTable::statementLines());
  }
  void reload(const QString&, const QString&) override {
    q_.close();
    q_.open();
    for (q_.first(); !q_.eof(); q_.next()) (void)q_.field(QStringLiteral("descricao")).asString();
  }
  int rowCount() const override { return q_.recordCount(); }
  void show() override {}

private:
  Query q_;
};

// A user who confirms the posting and declines to view the findings.
class BenchHost : public PostingRunHost {
public:
  explicit BenchHost(Database& db) : db_(db) {}
  PostingSelection selection() override {
    PostingSelection s;
    s.companyCode = kCompany;
    s.companyText = QStringLiteral("900-Atacado Benchmark Ltda");
    s.branchKey = 0;
    s.origin = 0;
    s.startDate = kStart;
    s.endDate = kEnd;
    return s;
  }
  bool branchListLoaded() override { return true; }
  void notify(Notice, const QString&) override {}
  bool confirm(const QString& text) override { return text.startsWith(QStringLiteral("Confirma")); }
  void focus(Field) override {}
  void validateChartStructure(double) override {
    throw std::runtime_error("the benchmark company must have a valid chart of accounts");
  }
  std::unique_ptr<FindingsViewer> createFindingsViewer() override {
    return std::make_unique<QueryFindings>(db_);
  }
  void setBusy(bool) override {}

private:
  Database& db_;
};

double runPosting(Database& db) {
  BenchHost host(db);
  double pending = 0;
  const auto t = std::chrono::steady_clock::now();
  const PostingRun::Result r = PostingRun(db, host, pending).post();
  const double s = secondsSince(t);
  if (r.outcome != PostingRun::Outcome::Posted) throw std::runtime_error("the posting run did not post");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  try {
    PGconn* libraryConn = PQconnectdb("");
    PGconn* rawConn = PQconnectdb("");
    if (PQstatus(libraryConn) != CONNECTION_OK || PQstatus(rawConn) != CONNECTION_OK)
      throw std::runtime_error(std::string("no database: ") + PQerrorMessage(libraryConn));
    const std::string present = [&] {
      PGresult* r = PQexec(rawConn, "select count(*) from tarvo_fis.movimento where codigo_empresa = 900");
      std::string n = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "0";
      PQclear(r);
      return n;
    }();
    if (present == "0") throw std::runtime_error("no benchmark set: run db/install large first");
    // The run re-validates a chart marked invalid; this figure is about the generation.
    checkResult(PQexec(rawConn, "update tarvo_fis.conta_contabil set estrutura_valida = 1 "
                                "where codigo_empresa = 900 and estrutura_valida = 0"),
                "chart");
    Database db(QStringLiteral("Data_Base"));
    db.adopt(libraryConn);

    std::vector<double> ratios;
    double lastRun = 0, lastRaw = 0;
    // Each side replaces the same ~1M entries: a vacuum and a checkpoint before each (not
    // timed) give both the same table and no write-back of the other side's work.
    const auto level = [&] {
      checkResult(PQexec(rawConn, "vacuum analyze tarvo_fis.lancamento_contabil"), "vacuum");
      checkResult(PQexec(rawConn, "checkpoint"), "checkpoint");
    };
    for (int i = 0; i < pairs; ++i) {
      // Alternate which side goes first, so that caches and machine noise hit both alike.
      if (i % 2 == 0) {
        level();
        lastRaw = runGenerationBlockAlone(rawConn);
        level();
        lastRun = runPosting(db);
      } else {
        level();
        lastRun = runPosting(db);
        level();
        lastRaw = runGenerationBlockAlone(rawConn);
      }
      ratios.push_back(lastRun / lastRaw);
      std::printf("pair %d: posting run %.2f s, generation block alone %.2f s, ratio %.3f\n", i + 1,
                  lastRun, lastRaw, ratios.back());
      std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("per-pair ratios from %.3f to %.3f over %zu pairs\n", ratios.front(), ratios.back(), n);
    std::printf("ratio posting_run: %.3f (goal <= 1.1)\n", median);
    db.dropHandle();
    PQfinish(libraryConn);
    PQfinish(rawConn);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvo_bench_posting_run: %s\n", e.what());
    return 1;
  }
}
