// The window's posting run and simulation under the scope lock and the run record, and the
// viewer's "Exportar para CSV...": driven like a user, the database read back.
#include "WindowChildren.h"
#include "CsvReadBack.h"
#include "PostingRunFixture.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "GroupingGrid.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <sys/stat.h>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Reads back the posting run record and holds a posting scope from a second database session, to
// test the window's runs and the viewer's CSV export.
class PostingRunRecordWindow : public PostingRunFixture {
protected:
  // outcome/program/kind/entries/findings of the company's newest run record.
  static std::string lastRecord(double company) {
    auto c = connectRaw();
    return scalarRaw(c.get(),
                     "select outcome || '/' || program || '/' || kind || '/' || coalesce(entries::text, '-') "
                     "|| '/' || coalesce(findings::text, '-') from tarvo_ctb.posting_run_history "
                     "where codigo_empresa = " +
                         std::to_string(qint64(company)) + " order by id_run desc limit 1");
  }
  // Another ERP session holding a scope of kGera over March 2025 and April's first days.
  static PgConnPtr holdScope() {
    // A separate session as tarvo_demo that takes a scope for kGera from 20/03/2025 to 10/04/2025
    // from station 'estacao-vizinha'; the scope is held as long as the returned connection stays
    // open.
    PgConnPtr holder = connectRaw("tarvo_demo");
    execRaw(holder.get(), "set role tarvo_user");
    execRaw(holder.get(), "call tarvo_ctb.pkg_posting_scope$acquire(" + std::to_string(qint64(kGera)) +
                              ", date '2025-03-20', timestamp '2025-04-10', 'estacao-vizinha')");
    // A null refusal, shown as 'livre', means this session got the scope.
    EXPECT_EQ(scalarRaw(holder.get(), "select coalesce(tarvo_ctb.pkg_posting_scope$refusal(), 'livre')"), "livre");
    return holder;
  }
};

TEST_F(PostingRunRecordWindow, TheWindowsRunAndSimulationAreRecordedWithTheirCounts) {
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  // No to viewing the result, so no viewer opens after the commit.
  user.answer(MessageKind::Information, kViewQuestion, ModalResult::No);
  user.answer(MessageKind::Information, kDone);
  clickProcessar();
  EXPECT_EQ(committedEntries(kGera), 2);
  EXPECT_EQ(lastRecord(kGera), "posted/tarvo-ctb/posting/2/2");

  ViewerSeen seen;
  expectViewer(seen);
  clickInconsistencias();
  EXPECT_TRUE(seen.shown);
  // Counted inside the simulation, before its rollback.
  EXPECT_EQ(lastRecord(kGera), "simulated/tarvo-ctb/simulation/2/2");
}

TEST_F(PostingRunRecordWindow, AnInvalidPeriodIsNeitherLockedNorRecorded) {
  const std::string before = lastRecord(kGera);
  openWindowFor(kGera);
  // Start after end: the window reports the error before any lock is taken or any record is
  // written, so the newest record stays the same.
  selectPeriod(QStringLiteral("31/03/2025"), QStringLiteral("01/03/2025"));
  user.answer(MessageKind::Error, QStringLiteral("Período inicial não pode ser maior que o final !"));
  clickProcessar();
  EXPECT_EQ(lastRecord(kGera), before);
}

TEST_F(PostingRunRecordWindow, AScopeHeldByAnotherSessionStopsBothOperationsAndSaysWhoHoldsIt) {
  PgConnPtr holder = holdScope();
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  // The message ends with the time the holder started, which changes from run to run, so only its
  // start is matched.
  auto held = [](MessageKind kind, const QString& text) {
    return kind == MessageKind::Error &&
           text.startsWith(
               QStringLiteral("Já existe um processamento em andamento para a empresa %1 no período de "
                              "20/03/2025 a 10/04/2025, iniciado por tarvo_demo na estação estacao-vizinha em ")
                   .arg(qint64(kGera)));
  };
  user.answerIf(QStringLiteral("the scope is held"), held, ModalResult::Ok);
  clickProcessar();
  EXPECT_EQ(committedEntries(kGera), 0);
  EXPECT_EQ(findingsRows(), 0);
  // Refused posting: no entries and no findings written, and a "refused" record.
  EXPECT_EQ(lastRecord(kGera).substr(0, 8), "refused/");

  user.answerIf(QStringLiteral("the scope is held"), held, ModalResult::Ok);
  clickInconsistencias();  // no viewer: nothing of it runs
  EXPECT_EQ(lastRecord(kGera).substr(0, 8), "refused/");

  // The holder's session ends (closing a connection ends its backend a moment later).
  const std::string pid = std::to_string(PQbackendPID(holder.get()));
  holder.reset();
  auto c = connectRaw();
  for (int i = 0; i < 200 && scalarRaw(c.get(), "select count(*) from pg_stat_activity where pid = " + pid) != "0"; ++i)
    QTest::qWait(25);
  ViewerSeen seen;
  expectViewer(seen);
  clickInconsistencias();
  EXPECT_TRUE(seen.shown);
  // Once the scope is free, the simulation runs and its record reads "simulated".
  EXPECT_EQ(lastRecord(kGera).substr(0, 10), "simulated/");
}

TEST_F(PostingRunRecordWindow, TheViewersCsvExportTakesEveryRowOfTheQueryWhateverTheFilterShows) {
  insertFinding(QStringLiteral("DOC-A"));
  // A document with a semicolon and double quotes must read back as one field, which tests the CSV
  // quoting.
  insertFinding(QStringLiteral("DOC-B; \"aspas\""));
  insertFinding(QStringLiteral("DOC-C"));
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
      CreateForm<TF_ProcessarContabilizacaoInconsistencia>());
  viewer->show();
  // Filtering column 4 on DOC-B leaves one visible row, while the export must still write all
  // three.
  test::child<GroupingGrid>(viewer, "cxGrid1")->setFilter(4, QStringLiteral("DOC-B"));
  ASSERT_EQ(test::child<GroupingGrid>(viewer, "cxGrid1")->visibleRowCount(), 1);

  QAction* exportCsv = nullptr;
  // The action is looked up by its text among the view's actions; with ActionsContextMenu those
  // actions make up the grid's right-click menu.
  for (QAction* a : test::child<GroupingGrid>(viewer, "cxGrid1")->view()->actions())
    if (a->text() == QStringLiteral("Exportar para CSV...")) exportCsv = a;
  ASSERT_NE(exportCsv, nullptr);
  EXPECT_EQ(test::child<GroupingGrid>(viewer, "cxGrid1")->view()->contextMenuPolicy(), Qt::ActionsContextMenu);

  // Cancelled: nothing written, nothing said.
  user.answerSaveFile([](const QString&, const QString&) { return QString(); });
  exportCsv->trigger();

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("inconsistencias.csv"));
  user.answerSaveFile([&](const QString& caption, const QString& proposed) {
    EXPECT_EQ(caption, QStringLiteral("Exportar para CSV - todas as 3 linha(s) da consulta, sem os filtros da grade"));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Inconsistencias.csv")));
    return path;
  });
  user.answer(MessageKind::Information,
              QStringLiteral("3 linha(s) exportada(s) para \"%1\".").arg(QDir::toNativeSeparators(path)));
  exportCsv->trigger();

  const auto rows = readCsvWithPython(path);
  // Header plus three data rows; the documents are sorted before comparing, so their order is not
  // checked here.
  ASSERT_EQ(rows.size(), 4u);
  QStringList documents;
  for (size_t i = 1; i < rows.size(); ++i) documents << rows[i][4];
  documents.sort();
  EXPECT_EQ(documents,
            (QStringList{QStringLiteral("DOC-A"), QStringLiteral("DOC-B; \"aspas\""), QStringLiteral("DOC-C")}));
  EXPECT_EQ(test::child<GroupingGrid>(viewer, "cxGrid1")->visibleRowCount(), 1);  // the grid keeps its filter
}

// Sorted and grouped, the grid still exports the query's rows in the query's order, and
// keeps showing them its own way afterwards.
TEST_F(PostingRunRecordWindow, TheViewersCsvExportAfterASortAndAGroupingTakesTheQuerysRowsInItsOrder) {
  insertFinding(QStringLiteral("DOC-B"));
  insertFinding(QStringLiteral("DOC-C"));
  insertFinding(QStringLiteral("DOC-A"));
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
      CreateForm<TF_ProcessarContabilizacaoInconsistencia>());
  viewer->show();
  GroupingGrid* grid = test::child<GroupingGrid>(viewer, "cxGrid1");
  // The order of the query's rows is read from the source model, under the sort and grouping
  // applied below.
  const QAbstractItemModel* source = grid->sortFilterModel()->sourceModel();
  QStringList queryOrder;
  for (int r = 0; r < source->rowCount(); ++r) queryOrder << source->index(r, 4).data().toString();
  ASSERT_EQ(queryOrder.size(), 3);
  const auto shownInTheGroup = [grid] {
    const QAbstractItemModel* m = grid->view()->model();
    QStringList documents;
    // Rows under the first group, found as children of the model's index (0, 0).
    for (int r = 0; r < m->rowCount(m->index(0, 0)); ++r) documents << m->index(r, 4, m->index(0, 0)).data().toString();
    return documents;
  };

  grid->sortByColumn(4, Qt::DescendingOrder);
  grid->groupByColumn(0);
  ASSERT_EQ(shownInTheGroup(), QStringList({"DOC-C", "DOC-B", "DOC-A"}));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ordenado.csv"));
  user.answerSaveFile([&](const QString&, const QString&) { return path; });
  user.answer(MessageKind::Information,
              QStringLiteral("3 linha(s) exportada(s) para \"%1\".").arg(QDir::toNativeSeparators(path)));
  test::child<QAction>(viewer, "ExportarCSV")->trigger();

  const auto rows = readCsvWithPython(path);
  ASSERT_EQ(rows.size(), 4u);
  QStringList written;
  for (size_t i = 1; i < rows.size(); ++i) written << rows[i][4];
  // The file follows the query's order, not the descending order the grid shows.
  EXPECT_EQ(written, queryOrder);
  EXPECT_EQ(shownInTheGroup(), QStringList({"DOC-C", "DOC-B", "DOC-A"}));
  // Grouping off (-1) leaves the descending sort in place, so DOC-C comes first.
  grid->groupByColumn(-1);
  EXPECT_EQ(grid->view()->model()->index(0, 4).data().toString(), "DOC-C");
}

TEST_F(PostingRunRecordWindow, TheViewersCsvExportRefusesATargetThatIsNotARegularFileAndSaysSo) {
  insertFinding(QStringLiteral("DOC-F"));
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
      CreateForm<TF_ProcessarContabilizacaoInconsistencia>());
  viewer->show();
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("fila.csv"));
  // A named pipe in place of the chosen file; the export must refuse it instead of opening it and
  // writing to it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  user.answerSaveFile([&](const QString&, const QString&) { return fifo; });
  user.answer(MessageKind::Error,
              QStringLiteral("Não é possível gravar \"%1\": já existe e não é um arquivo comum (é um dispositivo, uma "
                             "fila ou um soquete).")
                  .arg(fifo));
  test::child<QAction>(viewer, "ExportarCSV")->trigger();
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  // lstat does not follow links, so this shows that the path is still the pipe and was not
  // replaced by a regular file.
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the fifo was replaced";
}

}
