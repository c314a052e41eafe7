// The simulation's preview in the viewer, driven like a user: the tab "Prévia do movimento"
// with the totals per account, the grand totals, the unbalanced entries in red and the CSV
// export; the real posting's viewer has none, and its record keeps what it committed.
#include "WindowChildren.h"
#include "Database.h"
#include "GroupingGrid.h"
#include "InconsistencyReport.h"
#include "PdfTools.h"
#include "LanguageTranslation.h"
#include "PostingRunFixture.h"
#include "PreviewReport.h"
#include "Query.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QPageRanges>
#include <QLabel>
#include <QPrinter>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// What the user saw on the preview tab.
struct PreviewSeen {
  // True only when the second tab's caption is exactly "Prévia do movimento"; the tab count and
  // the first caption are asserted on their own, so a renamed preview tab shows up here as false
  // and not as a failed lookup.
  bool tab = false;
  // Column 2 is left out of these rows, so the description that the CSV carries as its third field
  // never appears here.
  QStringList accounts;  // "code|classification|debit|credit|net" as the grid shows them
  QString footer, totals, unbalancedText;
  // Compared with pure Qt::red through the label palette's WindowText role, so any other shade of
  // red reads as false.
  bool unbalancedRed = false;
  QStringList unbalancedRows;  // "number|difference"
  // Only the first row's column 0 foreground is looked at; stays false when the grid has no rows
  // or the window has no such grid.
  bool unbalancedRowsRed = false;
  QString csv;  // the exported file, when asked (after its byte-order mark)
  // True when the file's first three bytes are the UTF-8 byte-order mark EF BB BF; csv is then
  // decoded from the fourth byte on.
  bool bom = false;
  QString caveat;  // why a posting would not commit these figures; empty when not shown
};

// Reads the view's model at the top level only (no parent index), takes the display text of each
// listed column and joins it with '|', one string per row; with columns {0, 1, 3, 4, 5} a preview
// row becomes "960102|1.1|100,00|0,00|100,00".
QStringList rowsOf(QAbstractItemView* view, const QList<int>& columns) {
  QStringList rows;
  QAbstractItemModel* m = view->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList cells;
    for (int c : columns) cells << m->index(r, c).data().toString();
    rows << cells.join(u'|');
  }
  return rows;
}

// Adds to the posting fixture an optional unbalanced entry for company 9601 and a helper that
// records everything the preview tab showed while the viewer is open.
class PostingRunPreview : public PostingRunFixture {
protected:
  // Releases the unbalanced entry before the shared teardown runs, and deletes company 9601's
  // accounting entries so a committed posting does not carry into the next test.
  void TearDown() override {
    auto c = connectRaw();
    unbalanced_.reset();
    execRaw(c.get(), "delete from tarvo_fis.lancamento_contabil where codigo_empresa = 9601");
    PostingRunFixture::TearDown();
  }

  // The simulation of March 2025 through the window, as the user saw its preview; the
  // database as it was before.
  PreviewSeen simulate(double company) {
    // Company chosen by the caller and March 2025 as the period; the database checksums taken
    // before the click must match those taken after it, so the simulation and its preview leave no
    // trace.
    openWindowFor(company);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    const auto before = checksums(*host_);
    PreviewSeen seen;
    // The viewer handler is queued before the click that opens the viewer, so it is in place when
    // the dialog comes up during clickInconsistencias.
    expectPreview(seen);
    clickInconsistencias();
    user.verify();
    EXPECT_EQ(checksums(*host_), before);
    return seen;
  }

  // Built in place in unbalanced_ and kept there until TearDown; the tests that use it expect
  // entry 960001 with debit 100,00 against credit 99,00, a difference of 1,00.
  void unbalanceOneEntry() { unbalanced_.emplace("teste_previa", 9601, 960001); }
  std::optional<UnbalancedEntry> unbalanced_;

  // With an empty exportTo nothing is exported; with a path, the save dialog is answered with that
  // path and the file is read back after the export action has run.
  void expectPreview(PreviewSeen& seen, const QString& exportTo = QString()) {
    user.actIn(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [this, &seen, exportTo](QDialog* w) {
      auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
      ASSERT_NE(viewer, nullptr);
      ASSERT_NE(test::child<QTabWidget>(viewer, "PageControl"), nullptr);
      // The viewer of a simulation must have exactly two tabs: findings first, then the preview.
      ASSERT_EQ(test::child<QTabWidget>(viewer, "PageControl")->count(), 2);
      EXPECT_EQ(test::child<QTabWidget>(viewer, "PageControl")->tabText(0), QStringLiteral("Inconsistências"));
      seen.tab = test::child<QTabWidget>(viewer, "PageControl")->tabText(1) == QStringLiteral("Prévia do movimento");
      // B_Imprime is checked on the findings tab and again after switching, since it stays enabled
      // and prints whichever tab is in view.
      EXPECT_TRUE(test::child<QToolButton>(viewer, "B_Imprime")->isEnabled());
      // Switching to the preview tab first is what makes the preview grid visible; the visibility
      // assert depends on this step.
      test::child<QTabWidget>(viewer, "PageControl")->setCurrentIndex(1);
      ASSERT_TRUE(test::child<GroupingGrid>(viewer, "cxGridPrevia")->isVisible());
      EXPECT_TRUE(test::child<QToolButton>(viewer, "B_Imprime")->isEnabled());  // it prints the preview now
      seen.accounts = rowsOf(test::child<GroupingGrid>(viewer, "cxGridPrevia")->view(), {0, 1, 3, 4, 5});
      seen.footer = test::child<GroupingGrid>(viewer, "cxGridPrevia")->footerLabel()->text();
      seen.totals = test::child<QLabel>(viewer, "LB_TotaisPrevia")->text();
      // Looked up with findChild, so a window without the caveat label leaves caveat empty and the
      // tests without a caveat can assert on that.
      if (auto* caveat = viewer->findChild<QLabel*>(QStringLiteral("LB_AvisoPrevia"))) seen.caveat = caveat->text();
      seen.unbalancedText = test::child<QLabel>(viewer, "LB_Desbalanceados")->text();
      seen.unbalancedRed =
          test::child<QLabel>(viewer, "LB_Desbalanceados")->palette().color(QPalette::WindowText) == QColor(Qt::red);
      // Optional as well: when the grid is absent, unbalancedRows stays empty; columns 1 and 6
      // give the entry number and its difference.
      if (auto* unbalanced = viewer->findChild<GroupingGrid*>(QStringLiteral("cxGridDesbalanceados"))) {
        QAbstractItemView* v = unbalanced->view();
        seen.unbalancedRows = rowsOf(v, {1, 6});
        seen.unbalancedRowsRed = v->model()->rowCount() > 0 &&
                                 v->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
      }
      if (!exportTo.isEmpty()) {
        // Both answers are queued before the action is triggered, because the export opens the
        // save dialog and then reports its row count in a message whose text contains
        // "exportada(s)".
        user.answerSaveFile([exportTo](const QString&, const QString&) { return exportTo; });
        user.answerIf(
            QStringLiteral("rows exported"),
            [](MessageKind, const QString& text) { return text.contains(QStringLiteral("exportada(s)")); },
            ModalResult::Ok);
        test::child<QAction>(viewer, "ExportarPreviaCSV")->trigger();
        QFile f(exportTo);
        // When the file cannot be opened, csv stays empty and bom stays false, so the caller's CSV
        // expectations fail instead of the handler stopping.
        if (f.open(QIODevice::ReadOnly)) {
          const QByteArray bytes = f.readAll();
          seen.bom = bytes.startsWith("\xEF\xBB\xBF");
          seen.csv = QString::fromUtf8(bytes.mid(seen.bom ? 3 : 0));
        }
      }
      // Closing the viewer through B_Sair ends the dialog, so clickInconsistencias can return to
      // the test.
      test::child<QToolButton>(viewer, "B_Sair")->click();
    });
  }
};

// Simulation of company kGera for March 2025 with the preview exported to a temporary CSV; the
// checksums show that neither the preview nor the export writes to the database.
TEST_F(PostingRunPreview, TheSimulationsViewerShowsTheTotalsPerAccountAndExportsThem) {
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("previa.csv"));
  const auto before = checksums(*host_);
  PreviewSeen seen;
  expectPreview(seen, csv);
  clickInconsistencias();
  user.verify();
  EXPECT_EQ(checksums(*host_), before);
  EXPECT_TRUE(seen.tab);
  EXPECT_EQ(seen.accounts, (QStringList{QStringLiteral("960102|1.1|100,00|0,00|100,00"),
                                        QStringLiteral("960104|3.1|0,00|100,00|-100,00")}));
  // The footer counts the account rows: two accounts give "Contas:2".
  EXPECT_EQ(seen.footer, QStringLiteral("Contas:2"));
  // Debit and credit are equal here, so Saldo is 0,00; the two partidas are the two account lines.
  EXPECT_TRUE(seen.totals.contains(QStringLiteral("Débito: 100,00   Crédito: 100,00   Saldo: 0,00   Partidas: 2")))
      << seen.totals.toStdString();
  EXPECT_EQ(seen.unbalancedText, QStringLiteral("Lançamentos desbalanceados: 0"));
  EXPECT_FALSE(seen.unbalancedRed);
  EXPECT_TRUE(seen.unbalancedRows.isEmpty());
  EXPECT_TRUE(seen.bom);
  // Semicolon-separated, CRLF line endings, decimal comma and a header row; unlike the grid rows
  // read above, the description is included.
  EXPECT_EQ(seen.csv, QStringLiteral("Conta;Classificação;Descrição;Débito;Crédito;Saldo\r\n"
                                     "960102;1.1;CAIXA;100,00;0,00;100,00\r\n"
                                     "960104;3.1;VENDAS;0,00;100,00;-100,00\r\n"));
}

// The posting re-validates the chart first: the simulation shows what the posting then
// commits, and leaves the chart as it found it.
TEST_F(PostingRunPreview, ThePreviewShowsWhatThePostingThenCommitsAlsoAfterTheReValidation) {
  // Re-validation makes this company's chart valid, so no caveat is shown and the preview already
  // has the 70,00 that the posting then commits.
  const PreviewSeen seen = simulate(kRevalida);
  EXPECT_TRUE(seen.caveat.isEmpty()) << seen.caveat.toStdString();
  EXPECT_EQ(seen.accounts, (QStringList{QStringLiteral("960402|1.1|70,00|0,00|70,00"),
                                        QStringLiteral("960404|3.1|0,00|70,00|-70,00")}));

  // The real posting for the same period: validation, then Yes to the confirmation, then the
  // completion message, all queued before the click on Processar.
  expectValidation();
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kDone);
  clickProcessar();
  user.verify();
  auto c = connectRaw();
  // string_agg ordered by account gives a fixed text; the database writes amounts with a decimal
  // point, so the preview's 70,00 debit on 960402 and credit on 960404 read back as
  // "960402|D|70.00,960404|C|70.00".
  EXPECT_EQ(scalarRaw(c.get(),
                      "select string_agg(codigo_conta_contabil || '|' || natureza || '|' || valor, ',' "
                      "order by codigo_conta_contabil) from tarvo_fis.lancamento_contabil where codigo_empresa = 9604"),
            "960402|D|70.00,960404|C|70.00");
}

// A chart that stays invalid stops a posting: the preview says so above its figures.
TEST_F(PostingRunPreview, ThePreviewSaysWhenAPostingWouldStopFirst) {
  // For this company the chart stays invalid after validation, and the preview states this exact
  // sentence above its figures.
  const PreviewSeen seen = simulate(kEstrutura);
  EXPECT_EQ(seen.caveat, QStringLiteral("Uma contabilização deste período não geraria este movimento: a estrutura do "
                                        "plano de contas continua inválida depois de validada."));
}

// Entry 960001 is unbalanced by 1,00, which pushes the credit total down to 99,00 and turns both
// the count label and the entry rows red.
TEST_F(PostingRunPreview, AnUnbalancedEntryIsShownInRedAsAWarning) {
  unbalanceOneEntry();
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  PreviewSeen seen;
  expectPreview(seen);
  clickInconsistencias();
  user.verify();
  EXPECT_EQ(seen.unbalancedText, QStringLiteral("Lançamentos desbalanceados: 1"));
  EXPECT_TRUE(seen.unbalancedRed);
  EXPECT_EQ(seen.unbalancedRows, QStringList{QStringLiteral("960001|1,00")});
  EXPECT_TRUE(seen.unbalancedRowsRed);
  EXPECT_TRUE(seen.totals.contains(QStringLiteral("Débito: 100,00   Crédito: 99,00   Saldo: 1,00")))
      << seen.totals.toStdString();
}

// "&Imprime" prints the tab in view: the preview's report on the preview, the findings'
// report, as it always was, on the findings.
// In English the grid's amounts, its totals and the CSV's amounts read as English readers and
// spreadsheets take them.
TEST_F(PostingRunPreview, InEnglishTheGridAndTheCsvWriteAmountsWithADecimalPoint) {
  // The English translation is applied before the window is opened, so the window's texts and
  // number formats follow it from the start.
  LanguageTranslation english;
  english.apply(Languages::kEnglish);
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("preview.csv"));
  QStringList accounts;
  QString totals, written;
  // Its own handler in place of expectPreview, because the export message is looked for by the
  // English word "exported".
  user.actIn(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&, this](QDialog* w) {
    test::child<QTabWidget>(w, "PageControl")->setCurrentIndex(1);
    accounts = rowsOf(test::child<GroupingGrid>(w, "cxGridPrevia")->view(), {0, 1, 3, 4, 5});
    totals = test::child<QLabel>(w, "LB_TotaisPrevia")->text();
    user.answerSaveFile([csv](const QString&, const QString&) { return csv; });
    user.answerIf(
        QStringLiteral("rows exported"),
        [](MessageKind, const QString& text) { return text.contains(QStringLiteral("exported")); }, ModalResult::Ok);
    test::child<QAction>(w, "ExportarPreviaCSV")->trigger();
    QFile f(csv);
    if (f.open(QIODevice::ReadOnly)) written = QString::fromUtf8(f.readAll());
    test::child<QToolButton>(w, "B_Sair")->click();
  });
  clickInconsistencias();
  user.verify();
  EXPECT_EQ(accounts, (QStringList{QStringLiteral("960102|1.1|100.00|0.00|100.00"),
                                   QStringLiteral("960104|3.1|0.00|100.00|-100.00")}));
  // Only the decimal point is checked in the totals label, not its layout.
  EXPECT_TRUE(totals.contains(QStringLiteral("100.00"))) << totals.toStdString();
  const QStringList lines = written.split(QStringLiteral("\r\n"));
  // Header, two rows and the empty piece after the final CRLF give four parts; at least three are
  // needed for mid(1, 2) to hold both rows.
  ASSERT_GE(lines.size(), 3) << written.toStdString();
  EXPECT_EQ(lines.mid(1, 2), (QStringList{QStringLiteral("960102;1.1;CAIXA;100.00;0.00;100.00"),
                                          QStringLiteral("960104;3.1;VENDAS;0.00;100.00;-100.00")}));
}

// Prints once on each tab into PDFs and compares their text, so each tab is shown to print its own
// report.
TEST_F(PostingRunPreview, ImprimePrintsTheReportOfTheTabInView) {
  unbalanceOneEntry();
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  QTemporaryDir dir;
  const QString previewPdf = dir.filePath(QStringLiteral("previa.pdf"));
  const QString findingsPdf = dir.filePath(QStringLiteral("inconsistencias.pdf"));
  const QString expectedPdf = dir.filePath(QStringLiteral("esperado.pdf"));
  QString empresa, periodo;
  QStringList grid;
  user.actIn(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&, this](QDialog* w) {
    auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(test::child<QTabWidget>(viewer, "PageControl"), nullptr);
    // The company and period are read from the viewer so that the expected preview heading can be
    // built from the same values.
    empresa = viewer->sEmpresaContabil;
    periodo = viewer->sPeriodoContabil;
    // Queues a print dialog answer that sends the output to the given PDF file and then clicks
    // B_Imprime, which prints the tab currently in view.
    const auto printTo = [&, this](const QString& file) {
      user.answerPrintDialog([file](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return ModalResult::Ok;
      });
      test::child<QToolButton>(viewer, "B_Imprime")->click();
    };
    test::child<QTabWidget>(viewer, "PageControl")->setCurrentWidget(test::child<QWidget>(viewer, "TS_Previa"));
    // Column 2 is included here, so each grid row can be matched against the printed line in full,
    // description included.
    grid = rowsOf(test::child<GroupingGrid>(viewer, "cxGridPrevia")->view(), {0, 1, 2, 3, 4, 5});
    printTo(previewPdf);
    // Back to the findings tab, selected through the cxGrid1 widget.
    test::child<QTabWidget>(viewer, "PageControl")->setCurrentWidget(test::child<GroupingGrid>(viewer, "cxGrid1"));
    printTo(findingsPdf);
    // The findings' report as it is written without the window, from the same rows.
    InconsistencyReport::writePdf(expectedPdf, empresa, periodo,
                                  test::gridQuery(test::child<GroupingGrid>(viewer, "cxGrid1")));
    test::child<QToolButton>(viewer, "B_Sair")->click();
  });
  clickInconsistencias();
  user.verify();

  ASSERT_EQ(grid.size(), 2);
  // simplified() turns the PDF's line breaks and runs of spaces into single spaces, so the
  // expected texts can be written on one line each.
  const QString preview = test::pdfText(previewPdf).simplified();
  QStringList expected{QStringLiteral("Prévia do Movimento Contábil"),
                       QStringLiteral("Empresa: ") + empresa,
                       QStringLiteral("Período: ") + periodo,
                       QStringLiteral("Conta Classificação Descrição Débito Crédito Saldo"),
                       QStringLiteral("Total do movimento 100,00 99,00 1,00"),
                       QStringLiteral("Partidas: 2"),
                       QStringLiteral("Lançamentos desbalanceados: 1"),
                       QStringLiteral("Tarvo - Sistemas Corporativos - RB"),
                       QStringLiteral("Pag.: 1")};
  // Each account's row as the grid shows it, amounts included.
  for (const QString& row : grid) expected << QString(row).replace(u'|', u' ');
  // Checks that the grid itself shows 99,00 credit and -99,00 net on 960104, so the unbalanced
  // entry reaches the printed rows and not only the totals.
  EXPECT_TRUE(expected.contains(QStringLiteral("960104 3.1 VENDAS 0,00 99,00 -99,00")))
      << grid.join(u'\n').toStdString();
  for (const QString& text : expected)
    EXPECT_TRUE(preview.contains(text)) << text.toStdString() << "\n" << preview.toStdString();
  // The unbalanced entry listed under its captions: number, difference.
  EXPECT_TRUE(
      preview.contains(QRegularExpression(QStringLiteral("Empresa Lançamento Chave Data Débito Crédito Diferença "
                                                         "9601 \\d+ 960001 \\d\\d/\\d\\d/\\d{4} 100,00 99,00 1,00"))))
      << preview.toStdString();
  // The preview printout must not contain the findings report's title.
  EXPECT_FALSE(preview.contains(QStringLiteral("Relação Inconsistências Contabilização")));

  const QString findings = test::pdfText(findingsPdf);
  EXPECT_TRUE(findings.contains(QStringLiteral("Relação Inconsistências Contabilização"))) << findings.toStdString();
  EXPECT_TRUE(findings.contains(QStringLiteral("960003"))) << findings.toStdString();
  EXPECT_FALSE(findings.contains(QStringLiteral("Prévia")));
  // The window's findings printout must match, text for text, the report written without the
  // window.
  EXPECT_EQ(findings, test::pdfText(expectedPdf));
}

// The bookkeeping checks under the preview, one row per check with the entries it found in
// red, and the same rows printed with the preview. 960001 is made unbalanced, and 9601's
// accounts have no referential code.
TEST_F(PostingRunPreview, TheBookkeepingChecksAreShownUnderThePreviewAndPrintedWithIt) {
  // Entry 960001 is made unbalanced, so the imbalance check and the referential-mapping check each
  // find one entry.
  unbalanceOneEntry();
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  QTemporaryDir dir;
  const QString previewPdf = dir.filePath(QStringLiteral("previa.pdf"));
  QStringList rows, red;
  QString heading;
  user.actIn(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&, this](QDialog* w) {
    auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    ASSERT_NE(viewer, nullptr);
    test::child<QTabWidget>(viewer, "PageControl")->setCurrentWidget(test::child<QWidget>(viewer, "TS_Previa"));
    heading = test::child<QLabel>(viewer, "LB_PreValidacaoECD")->text();
    auto* grid = test::child<QTableWidget>(viewer, "cxGridECD");
    EXPECT_TRUE(grid->isVisible());
    // Each row's cells are joined with '|'; a check counts as red only when both its column 2
    // count and its column 3 entry list are red.
    for (int r = 0; r < grid->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < grid->columnCount(); ++c) cells << grid->item(r, c)->text();
      rows << cells.join(u'|');
      if (grid->item(r, 3)->foreground().color() == QColor(Qt::red) &&
          grid->item(r, 2)->foreground().color() == QColor(Qt::red))
        red << grid->item(r, 0)->text();
    }
    user.answerPrintDialog([previewPdf](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(previewPdf);
      return ModalResult::Ok;
    });
    test::child<QToolButton>(viewer, "B_Imprime")->click();
    test::child<QToolButton>(viewer, "B_Sair")->click();
  });
  clickInconsistencias();
  user.verify();

  EXPECT_EQ(heading, QStringLiteral("Pré-validação ECD"));
  // Seven checks in fixed order: name, severity ("erro" or "aviso"), number of entries found and
  // the entry numbers; a count of 0 leaves the last column empty.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("Lançamentos desbalanceados|erro|1|960001"),
                               QStringLiteral("Lançamentos com mais de um débito e mais de um crédito|aviso|0|"),
                               QStringLiteral("Partidas em conta sintética ou inativa|erro|0|"),
                               QStringLiteral("Partidas em conta sem mapeamento referencial|erro|1|960001"),
                               QStringLiteral("Número de lançamento repetido na empresa e no período|erro|0|"),
                               QStringLiteral("Partidas com histórico vazio|erro|0|"),
                               QStringLiteral("Partidas fora do período ou em exercício encerrado|erro|0|")}))
      << rows.join(u'\n').toStdString();
  // Only the two checks with a finding are red; checks with a count of 0 keep the normal colour.
  EXPECT_EQ(red, (QStringList{QStringLiteral("Lançamentos desbalanceados"),
                              QStringLiteral("Partidas em conta sem mapeamento referencial")}));
  const QString printed = test::pdfText(previewPdf).simplified();
  // In print the entries follow a "Lançamentos:" label, and a check with no findings prints only
  // its name, severity and 0.
  for (const QString& text : {QStringLiteral("Pré-validação ECD Lançamentos desbalanceados erro 1 Lançamentos: 960001"),
                              QStringLiteral("Partidas em conta sem mapeamento referencial erro 1 Lançamentos: 960001"),
                              QStringLiteral("Partidas com histórico vazio erro 0")})
    EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\n" << printed.toStdString();
}

// The posting's viewer has no preview; its record keeps the totals it committed.
TEST_F(PostingRunPreview, ARealPostingsViewerHasNoPreviewAndItsRecordKeepsTheCommittedTotals) {
  // A real posting: Yes to the confirmation and Yes to viewing the result, so the viewer opens
  // after the commit.
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  bool hasTabs = true;
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kViewQuestion, ModalResult::Yes);
  user.actIn(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&hasTabs](QDialog* w) {
    auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    // findChild is used so that a viewer without tabs gives false here instead of failing the
    // lookup.
    hasTabs = viewer->findChild<QTabWidget*>(QStringLiteral("PageControl")) != nullptr;
    test::child<QToolButton>(viewer, "B_Sair")->click();
  });
  user.answer(MessageKind::Information, kDone);
  clickProcessar();
  user.verify();
  EXPECT_FALSE(hasTabs);
  EXPECT_EQ(committedEntries(kGera), 2);
  auto c = connectRaw();
  // 'FM990.00' writes the amounts with two decimals and no padding; the newest posting record of
  // 9601 must keep 100.00 on each side and 0 unbalanced entries.
  EXPECT_EQ(scalarRaw(c.get(),
                      "select to_char(debit, 'FM990.00') || '/' || to_char(credit, 'FM990.00') || '/' || "
                      "unbalanced from tarvo_ctb.posting_run_history where codigo_empresa = 9601 "
                      "and kind = 'posting' order by id_run desc limit 1"),
            "100.00/100.00/0");
}

// A preview longer than a page: every page carries the heading, the captions and its number;
// the accounts go out once each, in order, the grand totals after them, and the unbalanced
// entries under their captions on every page they take.
TEST(PreviewReportPages, ALongPreviewGoesOnFromPageToPage) {
  // The preview report on its own, with no window: its account and unbalanced queries run on a raw
  // connection handed to a Database.
  auto conn = connectRaw();
  Database db(QStringLiteral("Data_Base"));
  db.adopt(conn.get());
  Query accounts(db);
  // 150 account rows, enough for at least three pages; row n has debit n × 1000.5 and credit 0.25,
  // so row 150 prints 150.075,00, 0,25 and 150.074,75.
  accounts.setSql(QStringList{QStringLiteral(
      "select 970000 + n as codigo_conta_contabil, '1.' || n as classificacao, 'CONTA ' || n as descricao_conta, "
      "n * 1000.5 as debito, 0.25 as credito, n * 1000.5 - 0.25 as saldo from generate_series(1, 150) n order by n")});
  accounts.open();
  Query unbalanced(db);
  // 40 unbalanced entries numbered 980001 to 980040 with keys 990001 to 990040, each 10,00 against
  // 9,00, a difference of 1,00.
  unbalanced.setSql(QStringList{QStringLiteral(
      "select 9601 as codigo_empresa, 980000 + n as numero_lancamento, 990000 + n as chave, date '2025-03-10' as data, "
      "10.0 as debito, 9.0 as credito, 1.0 as diferenca from generate_series(1, 40) n order by n")});
  unbalanced.open();
  // The grand totals come from these figures, not from the rows: 1134567000 cents print as
  // 11.345.670,00, 3750 as 37,50, and their difference as 11.345.632,50.
  PreviewReport report(
      accounts, &unbalanced,
      EntryTotals{.debitCents = 1134567000, .creditCents = 3750, .lines = 300, .unbalanced = 40, .journalEntries = {}});
  report.pplbEmpresa = QStringLiteral("9601-TESTE");
  report.pplbPeriodo = QStringLiteral("01/03/2025 a 31/03/2025");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("longa.pdf"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(report.printPdf(out, QPageRanges()));
  }
  const int pages = test::pdfPageCount(file);
  ASSERT_GE(pages, 3);
  QString all;
  int unbalancedCaptions = 0, firstUnbalancedPage = 0, lastUnbalancedPage = 0;
  // Each page must carry the title, the company, the account captions and its own page number.
  for (int p = 1; p <= pages; ++p) {
    const QString page = test::pdfText(file, p, p).simplified();
    for (const QString& text :
         {QStringLiteral("Prévia do Movimento Contábil"), QStringLiteral("Empresa: 9601-TESTE"),
          QStringLiteral("Conta Classificação Descrição Débito Crédito Saldo"), QStringLiteral("Pag.: %1").arg(p)})
      EXPECT_TRUE(page.contains(text)) << "page " << p << ": " << text.toStdString();
    // A page with any unbalanced entry row must carry that section's captions, and a page without
    // one must not.
    const bool hasUnbalanced = page.contains(QRegularExpression(QStringLiteral("9601 98\\d{4} 99\\d{4} ")));
    const bool captioned = page.contains(QStringLiteral("Empresa Lançamento Chave Data Débito Crédito Diferença"));
    EXPECT_EQ(captioned, hasUnbalanced) << "page " << p;
    unbalancedCaptions += captioned;
    if (page.contains(QStringLiteral("9601 980001 "))) firstUnbalancedPage = p;
    if (page.contains(QStringLiteral("9601 980040 "))) lastUnbalancedPage = p;
    all += page + u' ';
  }
  // The pages are joined with spaces into one text, and each account must appear in it exactly
  // once, after the one before it.
  qsizetype last = -1;
  for (int n = 1; n <= 150; ++n) {
    const QString row = QStringLiteral("%1 1.%2 CONTA %2 ").arg(970000 + n).arg(n);
    const qsizetype at = all.indexOf(row);
    ASSERT_GT(at, last) << row.toStdString();
    EXPECT_EQ(all.indexOf(row, at + 1), -1) << row.toStdString();
    last = at;
  }
  EXPECT_TRUE(all.contains(QStringLiteral("970150 1.150 CONTA 150 150.075,00 0,25 150.074,75")));
  const qsizetype totals = all.indexOf(QStringLiteral("Total do movimento 11.345.670,00 37,50 11.345.632,50"));
  // The grand totals must come after the last account row.
  EXPECT_GT(totals, last);
  EXPECT_TRUE(all.contains(QStringLiteral("Partidas: 300 Lançamentos desbalanceados: 40")));
  // Starting from the totals, each of the 40 unbalanced entries must appear after the one before
  // it, so they all follow the totals in order.
  last = totals;
  for (int n = 1; n <= 40; ++n) {
    const qsizetype at =
        all.indexOf(QStringLiteral("9601 %1 %2 10/03/2025 10,00 9,00 1,00").arg(980000 + n).arg(990000 + n));
    ASSERT_GT(at, last) << n;
    last = at;
  }
  // These 40 take the end of one page and the start of the next.
  EXPECT_GT(firstUnbalancedPage, 0);
  EXPECT_GT(lastUnbalancedPage, firstUnbalancedPage);
  // One captions line per page from the first page with unbalanced entries to the last, so the
  // section repeats its captions on each page it spans.
  EXPECT_EQ(unbalancedCaptions, lastUnbalancedPage - firstUnbalancedPage + 1);
}

}  // namespace
