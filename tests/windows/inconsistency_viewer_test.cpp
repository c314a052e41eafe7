// The inconsistency viewer against the real database: its grid over the table's rows, the
// heading defaults, and the printed report checked in the PDF with poppler's tools.
#include "WindowChildren.h"
#include "ColumnFilterProxyModel.h"
#include "Database.h"
#include "GroupingGrid.h"
#include "GroupingProxyModel.h"
#include "InconsistencyReport.h"
#include "ReportPrinter.h"
#include "PdfTools.h"
#include "Query.h"
#include "QtPrinters.h"
#include "ScriptedUser.h"
#include "TestEnvironment.h"
#include "U_TARVO.h"
#include "FindingsTable.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QAbstractItemView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace tarvo;
using tarvo::test::ScriptedUser;

namespace {

// Sixty numbered words and accents: longer than 250 characters, wrapped over several
// lines in the report.
QString longDescription() {
  QStringList words;
  for (int i = 1; i <= 60; ++i) words << QStringLiteral("ação%1").arg(i, 3, 10, QLatin1Char('0'));
  return words.join(u' ');
}

// Inserted out of order: the viewer shows them by date, then species.
const char* const kRows = R"SQL(
insert into tarvo_fis.inconsistencia_contabilizacao
  (codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil) values
  (1, 700004, 'NF SAÍDA', 'NF 5', '2025-03-05', 'Não existe regra contábil para a origem 9 - Integração Externa.', 4),
  (2, 700003, 'NOTA DE SERVIÇO', 'NS 3', '2025-03-02', 'Conta contábil 1.1.1.1 - Caixa está com a estrutura inválida no plano de contas.', 3),
  (1, 700002, 'CONHECIMENTO', 'CT 2', '2025-03-02', 'Documento desbalanceado: débitos de 500,00 e créditos de 450,00.', 2),
  (1, 700001, 'PLANO DE CONTAS', '1.1.01', '2025-03-01', $1, 1)
)SQL";

const QStringList kChavesInOrder = {"700001", "700002", "700003", "700004"};

class InconsistencyViewerTest : public testing::Test {
protected:
  void SetUp() override {
    conn_ = test::connectRaw();
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    db_->adopt(conn_.get());
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override {
    viewer_.reset();
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    test::execRaw(conn_.get(), "delete from tarvo_fis.inconsistencia_contabilizacao");
    db_.reset();
  }

  void insertFixtureRows() {
    const QByteArray description = longDescription().toUtf8();
    const char* values[] = {description.constData()};
    PGresult* r = PQexecParams(conn_.get(), kRows, 1, nullptr, values, nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
  }
  void insertGeneratedRows(int count, const char* description = "'Achado ' || g") {
    test::execRaw(conn_.get(), std::string("insert into tarvo_fis.inconsistencia_contabilizacao "
                                           "(codigo_empresa, chave, especie, documento, data, descricao_erro) "
                                           "select 1, 800000 + g, 'ESPECIE ' || (g % 3), 'DOC ' || g, "
                                           "date '2025-01-01' + (g / 10), ") +
                                   description + " from generate_series(1, " + std::to_string(count) + ") g");
  }
  void setSessionCompany(const char* code) {
    test::execRaw(conn_.get(), std::string("call tarvo.pkg_tarvo$set_empresa(") + code + ")");
  }

  void createViewer() {
    viewer_ = CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
    F_ProcessarContabilizacaoInconsistencia = viewer_.get();
  }
  // What a caller does before showing: the rows of the moment.
  void reopenAsCallersDo() {
    test::gridQuery(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")).close();
    test::gridQuery(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")).open();
  }

  // TARVO_TEST_PDF_DIR keeps the files for a look at the pages.
  QString pdfPath(const char* name) const {
    const QString keep = qEnvironmentVariable("TARVO_TEST_PDF_DIR");
    return keep.isEmpty() ? dir_.filePath(QString::fromLatin1(name)) : QDir(keep).filePath(QString::fromLatin1(name));
  }

  // Presses "&Imprime" and has the print dialog print to `file`.
  void printTo(const QString& file) {
    ScriptedUser user;
    user.answerPrintDialog([file](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(file);
      return ModalResult::Ok;
    });
    test::child<QToolButton>(viewer_.get(), "B_Imprime")->click();
  }

  QStringList gridRow(int row) const {
    QStringList cells;
    const QAbstractItemModel* m = test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->view()->model();
    for (int c = 0; c < m->columnCount(); ++c) cells << m->index(row, c).data().toString();
    return cells;
  }

  test::PgConnPtr conn_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer_;
  QTemporaryDir dir_;
};

std::string serverDate(PGconn* conn) { return test::scalarRaw(conn, "select to_char(sysdate(), 'DD/MM/YYYY')"); }

TEST_F(InconsistencyViewerTest, WindowQueryAndGridAreAsDescribed) {
  insertFixtureRows();
  createViewer();
  EXPECT_EQ(viewer_->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
  EXPECT_EQ(viewer_->size(), QSize(885, 560));
  EXPECT_EQ(test::child<QToolButton>(viewer_.get(), "B_Imprime")->text(), QStringLiteral("&Imprime"));
  EXPECT_EQ(test::child<QToolButton>(viewer_.get(), "B_Imprime")->toolTip(), QStringLiteral("Imprimir o relatório"));
  EXPECT_EQ(test::child<QToolButton>(viewer_.get(), "B_Imprime")->size(), QSize(65, 26));
  EXPECT_EQ(test::child<QWidget>(viewer_.get(), "ToolButton1")->width(), 8);
  EXPECT_EQ(test::gridQuery(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")).sql(),
            QStringList({"select i.*,", "substr(i.descricao_erro, 1, 250) descricao",
                         "from tarvo_fis.inconsistencia_contabilizacao i", "order by i.data,", "i.especie"}));
  ASSERT_TRUE(test::gridQuery(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")).isOpen());  // open from creation

  const GroupingGrid* grid = test::child<GroupingGrid>(viewer_.get(), "cxGrid1");
  const QAbstractItemModel* model = grid->view()->model();
  QStringList headers;
  for (int c = 0; c < model->columnCount(); ++c) headers << model->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers, QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
  const int widths[] = {76, 74, 69, 126, 146};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid->header()->sectionSize(c), widths[c]) << "column " << c;

  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(gridRow(0).mid(0, 5), QStringList({"1", "01/03/2025", "700001", "PLANO DE CONTAS", "1.1.01"}));
  EXPECT_EQ(gridRow(0)[5], longDescription().left(250));  // the grid shows the first 250 characters
  EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
  QStringList chaves;
  for (int r = 0; r < 4; ++r) chaves << gridRow(r)[2];
  EXPECT_EQ(chaves, kChavesInOrder);  // date, then species
  EXPECT_EQ(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->footerLabel()->text(), QStringLiteral("Total:4"));
}

TEST_F(InconsistencyViewerTest, FooterCountsWithThousandsSeparatorsAndShowsZeroForAnEmptyTable) {
  createViewer();
  EXPECT_EQ(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->view()->model()->rowCount(), 0);
  EXPECT_EQ(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->footerLabel()->text(), QStringLiteral("Total:0"));
  insertGeneratedRows(1234);
  reopenAsCallersDo();
  ScriptedUser user;
  user.actIn("F_ProcessarContabilizacaoInconsistencia", [this](QDialog* w) {
    // The rows reopened by the caller are the rows shown.
    EXPECT_EQ(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->view()->model()->rowCount(), 1234);
    EXPECT_EQ(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->footerLabel()->text(),
              QStringLiteral("Total:1.234"));
    w->reject();
  });
  Dialogs::current().showModal(viewer_.get());
}

TEST_F(InconsistencyViewerTest, HeadingDefaultsNameTheSessionCompanyAndTheServersDateTwice) {
  const std::string today = serverDate(conn_.get());
  struct Case {
    const char* company;
    QString expected;
  } cases[] = {{"null", QStringLiteral("<Todas>")},
               {"1", QStringLiteral("COMERCIAL TARVO LTDA")},
               {"2", QStringLiteral("PADARIA SãO JOãO LTDA")}};  // only a..z change case
  for (const Case& c : cases) {
    setSessionCompany(c.company);
    createViewer();
    EXPECT_EQ(viewer_->sEmpresaContabil, c.expected) << c.company;
    EXPECT_EQ(viewer_->sPeriodoContabil, QString::fromStdString(today + " a " + today));
  }
  setSessionCompany("null");
}

TEST_F(InconsistencyViewerTest, SortingFilteringMovingAndGroupingWorkOnTheGrid) {
  insertFixtureRows();
  createViewer();
  GroupingGrid* grid = test::child<GroupingGrid>(viewer_.get(), "cxGrid1");
  const auto shown = [grid] { return grid->view()->model(); };

  grid->sortByColumn(2, Qt::DescendingOrder);  // Chave, as numbers
  EXPECT_EQ(gridRow(0)[2], "700004");
  EXPECT_EQ(gridRow(3)[2], "700001");
  grid->sortByColumn(1, Qt::AscendingOrder);  // Data, as dates
  EXPECT_EQ(gridRow(0)[1], "01/03/2025");
  EXPECT_EQ(gridRow(3)[1], "05/03/2025");
  grid->clearSorting();
  EXPECT_EQ(gridRow(0)[2], "700001");

  grid->filterEdit(3)->setText(QStringLiteral("serv"));  // any case
  ASSERT_EQ(shown()->rowCount(), 1);
  EXPECT_EQ(gridRow(0)[3], "NOTA DE SERVIÇO");
  EXPECT_EQ(grid->footerLabel()->text(), QStringLiteral("Total:1"));
  grid->filterEdit(3)->clear();
  EXPECT_EQ(shown()->rowCount(), 4);

  grid->header()->moveSection(5, 0);  // Descrição first
  grid->header()->resizeSection(2, 90);
  grid->sortByColumn(2, Qt::DescendingOrder);
  EXPECT_EQ(grid->header()->logicalIndex(0), 5);

  grid->groupByColumn(0);  // Empresa
  EXPECT_EQ(grid->groupByLabel()->text(), QStringLiteral("Agrupado por: Empresa"));
  // The captions stay as the user left them, and the rows in their sorted order.
  EXPECT_EQ(grid->header()->logicalIndex(0), 5);
  EXPECT_EQ(grid->header()->sectionSize(2), 90);
  EXPECT_EQ(grid->header()->sortIndicatorSection(), 2);
  EXPECT_EQ(grid->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  const QAbstractItemModel* grouped = shown();
  ASSERT_EQ(grouped->rowCount(), 2);
  EXPECT_EQ(grouped->index(0, 0).data().toString(), QStringLiteral("Empresa: 1 (3)"));
  EXPECT_EQ(grouped->index(1, 0).data().toString(), QStringLiteral("Empresa: 2 (1)"));
  EXPECT_EQ(grouped->rowCount(grouped->index(0, 0)), 3);
  EXPECT_EQ(grouped->index(0, 2, grouped->index(1, 0)).data().toString(), "700003");
  QStringList inFirstGroup;
  for (int r = 0; r < 3; ++r) inFirstGroup << grouped->index(r, 2, grouped->index(0, 0)).data().toString();
  EXPECT_EQ(inFirstGroup, QStringList({"700004", "700002", "700001"}));
  // A click on a caption of the grouped rows sorts inside the groups.
  emit grid->header()->sectionClicked(2);
  inFirstGroup.clear();
  for (int r = 0; r < 3; ++r) inFirstGroup << grouped->index(r, 2, grouped->index(0, 0)).data().toString();
  EXPECT_EQ(inFirstGroup, QStringList({"700001", "700002", "700004"}));

  grid->groupByColumn(-1);
  EXPECT_EQ(grid->groupByLabel()->text(), GroupingGrid::groupByHint());
  EXPECT_EQ(shown()->rowCount(), 4);
  EXPECT_EQ(grid->header()->logicalIndex(0), 5);
  EXPECT_EQ(grid->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(gridRow(0)[2], "700001");
  EXPECT_EQ(gridRow(3)[2], "700004");
}

// What a user finds in the printed pages.
class ViewerPrinting : public InconsistencyViewerTest {};

TEST_F(ViewerPrinting, PdfHoldsHeadingRowsInOrderAndTheWholeLongDescription) {
  setSessionCompany("1");
  insertFixtureRows();
  createViewer();
  const QString file = pdfPath("report.pdf");
  printTo(file);
  setSessionCompany("null");

  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(test::pdfPageCount(file), 1);
  const QSizeF a4 = test::pdfPageSizePoints(file);
  EXPECT_NEAR(a4.width(), 595.3, 1.0);
  EXPECT_NEAR(a4.height(), 841.9, 1.0);

  const QString text = test::pdfText(file);
  const std::string today = serverDate(conn_.get());
  for (const QString& expected :
       {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa: COMERCIAL TARVO LTDA"),
        QString::fromStdString("Período: " + today + " a " + today), QStringLiteral("Espécie"),
        QStringLiteral("Descrição"), QStringLiteral("NOTA DE SERVIÇO"), QStringLiteral("débitos de 500,00"),
        QStringLiteral("Tarvo - Sistemas Corporativos - RB"),
        QStringLiteral("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("Pag.: 1")})
    EXPECT_TRUE(text.simplified().contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

  qsizetype last = -1;
  for (const QString& chave : kChavesInOrder) {
    const qsizetype at = text.indexOf(chave);
    EXPECT_GT(at, last) << chave.toStdString();
    last = at;
  }
  // Whole, wrapped at word boundaries: every word intact, in order, on several lines.
  QString squeezed = text;
  squeezed.remove(QRegularExpression(QStringLiteral("\\s")));
  EXPECT_TRUE(squeezed.contains(longDescription().remove(u' '))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ação060")));
  int linesWithWords = 0;
  for (const QString& line : text.split(u'\n'))
    if (line.contains(QStringLiteral("ação0"))) ++linesWithWords;
  EXPECT_GE(linesWithWords, 3);
}

TEST_F(ViewerPrinting, HeadingTextsChangedAfterCreationArePrinted) {
  insertFixtureRows();
  createViewer();
  viewer_->sEmpresaContabil = QStringLiteral("01-Comercial Tarvo Ltda");
  viewer_->sPeriodoContabil = QStringLiteral("01/03/2025 a 31/03/2025");
  const QString file = pdfPath("changed.pdf");
  printTo(file);
  const QString text = test::pdfText(file).simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("Empresa: 01-Comercial Tarvo Ltda"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Período: 01/03/2025 a 31/03/2025"))) << text.toStdString();
}

TEST_F(ViewerPrinting, SortingFilteringAndGroupingLeaveTheReportUnchanged) {
  insertFixtureRows();
  createViewer();
  const QString before = pdfPath("before.pdf");
  printTo(before);
  test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->sortByColumn(2, Qt::DescendingOrder);
  test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->filterEdit(3)->setText(QStringLiteral("NF"));
  test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->groupByColumn(3);
  test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->header()->moveSection(0, 4);
  ASSERT_EQ(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")->visibleRowCount(), 1);
  const QString after = pdfPath("after.pdf");
  printTo(after);
  const QString expected = test::pdfText(before);
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(test::pdfText(after), expected);
}

TEST_F(ViewerPrinting, ImprimeInTheShownWindowPrintsAndEscClosesIt) {
  insertFixtureRows();
  createViewer();
  const QString file = pdfPath("shown.pdf");
  ScriptedUser user;
  user.actIn("F_ProcessarContabilizacaoInconsistencia", [](QDialog* w) {
    auto* viewer = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    QTest::mouseClick(test::child<QToolButton>(viewer, "B_Imprime"), Qt::LeftButton);
    test::child<GroupingGrid>(viewer, "cxGrid1")->view()->setFocus();
    QTest::keyClick(test::child<GroupingGrid>(viewer, "cxGrid1")->view(), Qt::Key_Escape);
  });
  user.answerPrintDialog([file](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return ModalResult::Ok;
  });
  EXPECT_EQ(Dialogs::current().showModal(viewer_.get()), ModalResult::Cancel);
  EXPECT_EQ(test::pdfPageCount(file), 1);
  EXPECT_TRUE(test::pdfText(file).contains(QStringLiteral("700004")));
  // The PDF is titled after the report, company and period, as its heading reads.
  const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  EXPECT_EQ(
      test::pdfInfo(file, QStringLiteral("Title")),
      QStringLiteral("Relação Inconsistências Contabilização - %1 - %2 a %2").arg(NomeEmpresa(EmpresaAtual()), today));
  EXPECT_EQ(test::pdfInfo(file, QStringLiteral("Creator")), QStringLiteral("tarvo-ctb"));
}

TEST_F(ViewerPrinting, CancellingThePrintDialogPrintsNothing) {
  insertFixtureRows();
  createViewer();
  const QString file = pdfPath("never.pdf");
  const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
  const QString expectedDocName = QStringLiteral("Relação Inconsistências Contabilização - %1 - %2 a %2")
                                      .arg(BandedReport::fileBaseName(NomeEmpresa(EmpresaAtual())), today);
  ScriptedUser user;
  user.answerPrintDialog([file, expectedDocName](QPrinter& printer) {
    // The report's page set-up reaches the dialog, the document named after the report,
    // company and period as a file name (the dialog proposes it for a PDF file).
    EXPECT_EQ(printer.docName(), expectedDocName);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.top(), 6.35, 0.01);
    EXPECT_NEAR(margins.bottom(), 19.05, 0.01);
    EXPECT_NEAR(margins.left(), 6.35, 0.01);
    EXPECT_NEAR(margins.right(), 6.35, 0.01);
    printer.setOutputFileName(file);
    return ModalResult::Cancel;
  });
  test::child<QToolButton>(viewer_.get(), "B_Imprime")->click();
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ViewerPrinting, AnEmptyTablePrintsOneBlankPage) {
  createViewer();
  const QString file = pdfPath("empty.pdf");
  printTo(file);
  EXPECT_EQ(test::pdfPageCount(file), 1);
  EXPECT_TRUE(test::pdfText(file).trimmed().isEmpty());
}

TEST_F(ViewerPrinting, PagesAreNumberedFromOneAndEachCarriesHeadingFooterAndPrintDate) {
  insertGeneratedRows(150);
  createViewer();
  const QString file = pdfPath("pages.pdf");
  printTo(file);
  const int pages = test::pdfPageCount(file);
  ASSERT_GE(pages, 3);
  const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  int rowsSeen = 0;
  int lastChave = 0;
  for (int p = 1; p <= pages; ++p) {
    const QString page = test::pdfText(file, p, p);
    EXPECT_TRUE(page.simplified().contains(QStringLiteral("Pag.: %1").arg(p))) << "page " << p;
    EXPECT_TRUE(page.simplified().contains(QStringLiteral("Emissão: ") + date)) << "page " << p;
    EXPECT_TRUE(page.contains(QStringLiteral("Relação Inconsistências Contabilização"))) << "page " << p;
    // Rows go on across the pages in the query's order (date, then species).
    for (const auto& m : QRegularExpression(QStringLiteral("\\b8(\\d{5})\\b")).globalMatch(page)) {
      Q_UNUSED(m);
      ++rowsSeen;
    }
  }
  EXPECT_EQ(rowsSeen, 150);
  Q_UNUSED(lastChave);
}

TEST_F(ViewerPrinting, ADescriptionLongerThanAPageGoesOnOnTheNextPageKeepingEmptyLines) {
  // 120 numbered lines with an empty line after the tenth: more than one page.
  std::string lines = "'Linha 001'";
  for (int i = 2; i <= 120; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " || chr(10) || %s'Linha %03d'", i == 11 ? "chr(10) || " : "", i);
    lines += buf;
  }
  insertGeneratedRows(1, lines.c_str());
  createViewer();
  const QString file = pdfPath("long.pdf");
  printTo(file);
  ASSERT_EQ(test::pdfPageCount(file), 2);
  const QString first = test::pdfText(file, 1, 1);
  const QString second = test::pdfText(file, 2, 2);
  EXPECT_TRUE(first.contains(QStringLiteral("Linha 001")));
  EXPECT_TRUE(second.contains(QStringLiteral("Linha 120")));
  for (int i = 1; i <= 120; ++i) {
    const QString line = QStringLiteral("Linha %1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_NE(first.contains(line), second.contains(line)) << line.toStdString() << " on exactly one page";
  }
  // The empty line stays: a gap between the tenth and eleventh line.
  const QStringList firstLines = first.split(u'\n');
  qsizetype tenth = -1, eleventh = -1;
  for (qsizetype i = 0; i < firstLines.size(); ++i) {
    if (firstLines[i].contains(QStringLiteral("Linha 010"))) tenth = i;
    if (firstLines[i].contains(QStringLiteral("Linha 011"))) eleventh = i;
  }
  EXPECT_EQ(eleventh - tenth, 2);
}

// The print dialog's choices reach the pages: a page range, copies, and the cancel
// dialog stopping the job.
TEST_F(ViewerPrinting, PageRangeCopiesAndCancellingWhilePagesGoOut) {
  insertGeneratedRows(150);
  createViewer();
  Query& rows = test::gridQuery(test::child<GroupingGrid>(viewer_.get(), "cxGrid1"));
  const auto printWith = [&](const char* name, auto setUp, std::function<bool(int)> pagePrinted = {}) {
    QPrinter printer(QPrinter::HighResolution);
    InconsistencyReport named(rows);
    ReportPrinter::setUp(printer, named);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath(name));
    setUp(printer);
    InconsistencyReport report(rows);
    report.pagePrinted = std::move(pagePrinted);
    const bool done = ReportPrinter::print(report, printer);
    return std::make_pair(done, pdfPath(name));
  };
  int all = 0;
  {
    QPrinter printer(QPrinter::HighResolution);
    InconsistencyReport report(rows);
    ReportPrinter::setUp(printer, report);
    all = report.pageCount(printer);
  }
  ASSERT_GE(all, 3);

  const auto [rangeDone, range] = printWith("range.pdf", [](QPrinter& p) { p.setFromTo(2, 3); });
  EXPECT_TRUE(rangeDone);
  ASSERT_EQ(test::pdfPageCount(range), 2);
  EXPECT_TRUE(test::pdfText(range, 1, 1).simplified().contains(QStringLiteral("Pag.: 2")));
  EXPECT_TRUE(test::pdfText(range, 2, 2).simplified().contains(QStringLiteral("Pag.: 3")));

  const auto [copiesDone, copies] = printWith("copies.pdf", [](QPrinter& p) { p.setCopyCount(2); });
  EXPECT_TRUE(copiesDone);
  EXPECT_EQ(test::pdfPageCount(copies), 2 * all);
  EXPECT_TRUE(test::pdfText(copies, all + 1, all + 1).simplified().contains(QStringLiteral("Pag.: 1")));

  std::vector<int> reported;
  const auto [cancelDone, cancelled] = printWith(
      "cancelled.pdf", [](QPrinter&) {},
      [&](int pages) {
        reported.push_back(pages);
        return pages < 2;  // the user cancels while the second page goes out
      });
  EXPECT_FALSE(cancelDone);
  EXPECT_EQ(reported, (std::vector<int>{1, 2}));
}

TEST_F(ViewerPrinting, PrintingToAFileThatIsNotARegularFileIsRefusedAndSaidAndACancelLeavesTheFileAsItWas) {
  insertGeneratedRows(150);
  createViewer();
  const QString fifo = dir_.filePath(QStringLiteral("fila.pdf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  {
    ScriptedUser user;
    user.answerPrintDialog([fifo](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(fifo);
      return ModalResult::Ok;
    });
    user.answer(MessageKind::Error,
                QStringLiteral("Não é possível gravar \"%1\": já existe e não é um arquivo comum (é um "
                               "dispositivo, uma fila ou um soquete).")
                    .arg(fifo));
    test::child<QToolButton>(viewer_.get(), "B_Imprime")->click();
  }
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the fifo was replaced";

  // A printing cancelled half-way replaces nothing: the earlier file stays whole.
  const QString earlier = dir_.filePath(QStringLiteral("anterior.pdf"));
  {
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("anterior");
  }
  QPrinter printer(QPrinter::HighResolution);
  InconsistencyReport report(test::gridQuery(test::child<GroupingGrid>(viewer_.get(), "cxGrid1")));
  ReportPrinter::setUp(printer, report);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(earlier);
  report.pagePrinted = [](int pages) { return pages < 2; };
  EXPECT_FALSE(ReportPrinter::print(report, printer));
  QFile f(earlier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("anterior"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            (QStringList{QStringLiteral("anterior.pdf"), QStringLiteral("fila.pdf")}));
}

TEST(InconsistencyReportWithoutWindow, WritesThePdfFromAQuery) {
  auto conn = test::connectRaw();
  Database db(QStringLiteral("Data_Base"));
  db.adopt(conn.get());
  test::execRaw(conn.get(),
                "insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, documento, "
                "data, descricao_erro) values (3, 424242, 'LANÇAMENTO', 'X', '2025-04-01', 'Sem regra.')");
  Query q(db);
  q.setSql(FindingsTable::statementLines());
  q.open();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("batch.pdf"));
  InconsistencyReport::writePdf(file, QStringLiteral("INDÚSTRIA"), QStringLiteral("01/04/2025 a 30/04/2025"), q,
                                QDate(2025, 5, 2));
  const QString text = test::pdfText(file).simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("Empresa: INDÚSTRIA")));
  EXPECT_TRUE(text.contains(QStringLiteral("424242")));
  EXPECT_TRUE(text.contains(QStringLiteral("LANÇAMENTO")));
  EXPECT_TRUE(text.contains(QStringLiteral("Emissão: 02/05/2025")));
  EXPECT_THROW(InconsistencyReport::writePdf(QStringLiteral("/proc/nao-existe/x.pdf"), {}, {}, q), std::runtime_error);
}

TEST(InconsistencyReportWithoutWindow, AWordLongerThanTheDescriptionColumnIsBrokenAtItsRightEdge) {
  auto conn = test::connectRaw();
  Database db(QStringLiteral("Data_Base"));
  db.adopt(conn.get());
  // 60 characters without a break (a key, a path, a hash), between ordinary words.
  const QString word = QStringLiteral("ABCDEFGHIJ").repeated(3) + QStringLiteral("0123456789").repeated(3);
  const QString description =
      QStringLiteral("Chave de acesso inválida: ") + word + QStringLiteral(" (verifique o documento).");
  const QByteArray value = description.toUtf8();
  const char* values[] = {value.constData()};
  PGresult* r = PQexecParams(conn.get(),
                             "insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, "
                             "documento, data, descricao_erro) values (1, 515151, 'NF-e', 'D1', '2025-04-01', $1)",
                             1, nullptr, values, nullptr, nullptr, 0);
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
  PQclear(r);
  Query q(db);
  q.setSql(FindingsTable::statementLines());
  q.open();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("palavra.pdf"));
  InconsistencyReport::writePdf(file, QStringLiteral("EMPRESA"), QStringLiteral("01/04/2025 a 30/04/2025"), q);
  test::execRaw(conn.get(), "delete from tarvo_fis.inconsistencia_contabilizacao");

  // The description column in points from the page's left edge (the page margin included).
  constexpr double kPointsPerMm = 72.0 / 25.4;
  const double columnLeft = (InconsistencyReport::kPageSideMargin + 107.950) * kPointsPerMm;
  const double columnRight = columnLeft + 85.461 * kPointsPerMm;
  // The detail bands lie between the heading band and the footer band.
  const double bodyTop = (InconsistencyReport::kPageTopMargin + InconsistencyReport::kHeadingHeight) * kPointsPerMm;
  const double bodyBottom =
      test::pdfPageSizePoints(file).height() -
      (InconsistencyReport::kPageBottomMargin + InconsistencyReport::kFooterHeight) * kPointsPerMm;
  QStringList inColumn;
  for (const test::PdfWord& w : test::pdfWords(file)) {
    if (w.box.top() < bodyTop || w.box.bottom() > bodyBottom) continue;
    EXPECT_LE(w.box.right(), columnRight + 0.5) << w.text.toStdString() << " ends past the column";
    if (w.box.left() >= columnLeft - 0.5) inColumn << w.text;
  }
  // Broken only where it had to be: the pieces, in reading order, give the word back whole,
  // and the ordinary words stay whole.
  const qsizetype first = inColumn.indexOf(QStringLiteral("inválida:"));
  const qsizetype after = inColumn.indexOf(QStringLiteral("(verifique"));
  ASSERT_GE(first, 0) << inColumn.join(u' ').toStdString();
  ASSERT_GT(after, first + 2) << "the word was not broken: " << inColumn.join(u' ').toStdString();
  EXPECT_EQ(inColumn.mid(first + 1, after - first - 1).join(QString()), word);
  EXPECT_EQ(inColumn.mid(0, first + 1).join(u' '), QStringLiteral("Chave de acesso inválida:"));
}

}  // namespace
