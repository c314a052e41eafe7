// The inconsistency viewer opened and painted over 100k findings, against libpq alone
// reading the same rows (every field of every row), alternating the two sides in one run.
// Prints the median times, the ratio (goal <= 1.1) and the memory each side holds per row
// with its ratio (goal <= 1.10).
// Needs PG* pointing at a cluster (scripts/bench starts one) and QT_QPA_PLATFORM=offscreen.
#include "WindowChildren.h"
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "Database.h"
#include "GroupingGrid.h"
#include "Query.h"
#include "FindingsTable.h"
#include "QueryTableModel.h"
#include <QTreeView>
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <malloc.h>
#include <memory>
#include <string>

using namespace tarvo;

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 7;
const char* const kSelect =
    "select i.*, substr(i.descricao_erro, 1, 250) descricao from tarvo_fis.inconsistencia_contabilizacao i "
    "order by i.data, i.especie";

// The heap's chunks in use plus the ones malloc maps by themselves: a large array (a view's
// row items, a result's row pointers) is mapped or not depending on malloc's history, and
// both sides are counted alike whichever it was.
size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// What hand-written code does: run the statement and touch every field of every row.
size_t libpqAlone(PGconn* c, size_t* heldBytes) {
  const size_t before = heapInUse();
  PGresult* r = PQexec(c, kSelect);
  if (heldBytes) *heldBytes = heapInUse() - before;
  size_t sum = 0;
  const int rows = PQntuples(r), fields = PQnfields(r);
  for (int i = 0; i < rows; ++i)
    for (int f = 0; f < fields; ++f) sum += PQgetlength(r, i, f) + (PQgetisnull(r, i, f) ? 0 : 1);
  if (rows != kRows) {
    std::fprintf(stderr, "expected %d rows, got %d\n", kRows, rows);
    std::exit(1);
  }
  PQclear(r);
  return sum;
}

// The viewer as a caller opens it: created (query open, heading lookups), shown, painted.
void viewerOpened(size_t* heldBytes) {
  const size_t before = heapInUse();
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
      CreateForm<TF_ProcessarContabilizacaoInconsistencia>());
  viewer->show();
  QApplication::processEvents();
  viewer->repaint();
  if (heldBytes) *heldBytes = heapInUse() - before;
  if (test::gridQuery(test::child<GroupingGrid>(viewer, "cxGrid1")).recordCount() != kRows) {
    std::fprintf(stderr, "the viewer read %d rows\n",
                 test::gridQuery(test::child<GroupingGrid>(viewer, "cxGrid1")).recordCount());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PGconn* conn = bench::connectOrExit();
  bench::replaceFindings(conn, kRows);
  Database db(QStringLiteral("Data_Base"));
  db.adopt(conn);

  if (getenv("W23EXP")) {
    auto P = [&](const char* w, size_t b0) {
      std::fprintf(stderr, "%s %.1f per row\n", w, double(heapInUse() - b0) / kRows);
    };
    const size_t b0 = heapInUse();
    Query q(db);
    q.setSql(FindingsTable::statementLines());
    q.open();
    P("query", b0);
    const size_t b1 = heapInUse();
    auto* m = new QueryTableModel(&q);
    P("model", b1);
    auto* g = new GroupingGrid(m, QueryTableModel::SortRole);
    P("grid created", b1);
    g->setFooterSummary(0, [](int n) { return QString::number(n); });
    P("footer", b1);
    g->resize(800, 600);
    g->show();
    P("grid shown", b1);
    QApplication::processEvents();
    P("processed", b1);
    g->repaint();
    P("repainted", b1);
    g->view()->scrollToBottom();
    QApplication::processEvents();
    P("scrolled", b1);
    return 0;
  }
  // One round of each first, so that neither side pays for a cold cache.
  libpqAlone(conn, nullptr);
  viewerOpened(nullptr);
  std::vector<double> ours, reference;
  size_t oursBytes = 0, referenceBytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(bench::millisecondsOf([&] { viewerOpened(round == 0 ? &oursBytes : nullptr); }));
    reference.push_back(bench::millisecondsOf([&] { libpqAlone(conn, round == 0 ? &referenceBytes : nullptr); }));
  }
  const double o = bench::median(ours), r = bench::median(reference);
  std::printf("viewer open and painted, 100k findings: %.1f ms (median of %d)\n", o, kRounds);
  std::printf("libpq alone reading the same rows:      %.1f ms (median of %d)\n", r, kRounds);
  const double oursPerRow = double(oursBytes) / kRows, referencePerRow = double(referenceBytes) / kRows;
  std::printf("memory per row: viewer %.0f bytes, libpq result %.0f bytes\n", oursPerRow, referencePerRow);
  // What a click on a caption costs on the same rows (figures only, no goal).
  {
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
        CreateForm<TF_ProcessarContabilizacaoInconsistencia>());
    viewer->show();
    QApplication::processEvents();
    const char* names[] = {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    for (int column : {2, 1, 5}) {
      const double ms = bench::millisecondsOf([&] {
        test::child<GroupingGrid>(viewer, "cxGrid1")->sortByColumn(column, Qt::DescendingOrder);
        viewer->repaint();
      });
      std::printf("sorting the grid by %s: %.1f ms\n", names[column], ms);
    }
    const double grouping = bench::millisecondsOf([&] {
      test::child<GroupingGrid>(viewer, "cxGrid1")->groupByColumn(3);
      viewer->repaint();
    });
    std::printf("grouping the grid by Espécie: %.1f ms\n", grouping);
  }
  std::printf("ratio inconsistency_viewer_open_100k: %.3f (goal <= 1.1)\n", o / r);
  std::printf("ratio viewer_memory_per_row: %.3f (goal <= 1.10)\n", oursPerRow / referencePerRow);
  bench::execOrExit(conn, "delete from tarvo_fis.inconsistencia_contabilizacao");
  return 0;
}
