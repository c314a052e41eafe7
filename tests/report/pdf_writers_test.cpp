// The report's two PDF writers: Qt's, that writes the files (printPdf), and cairo's, the
// alternative the report benchmark measures against it (CairoPdfCanvas). Over the same rows
// they must give the same document: pages, text where it stands, embedded fonts and picture.
#include "BandedReport.h"
#include "CairoPdfCanvas.h"
#include "Database.h"
#include "EntryTotals.h"
#include "FindingsTable.h"
#include "InconsistencyReport.h"
#include "PdfTools.h"
#include "PreviewReport.h"
#include "Query.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QPageRanges>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tarvo;

namespace {

// Rows that take the layout through its cases: descriptions wrapped over several lines,
// with empty lines kept, one longer than a page, a document number wider than its column
// (clipped), accents and ligature-prone words, a sign that Liberation Sans lacks (drawn from
// a fallback font), and plain rows to fill pages.
const char* const kFindings = R"(
insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, documento, data, descricao_erro)
select 1, 910000 + g, 'NF-e', 'DOC ' || g, date '2025-03-01' + (g % 28),
       'Documento ' || g || ' sem regra contábil para a operação de venda.' from generate_series(1, 90) g
union all select 2, 920001, 'CT-e', 'DOCUMENTO-COM-NÚMERO-MUITO-LONGO-0001', date '2025-03-05',
       'Conta de fluxo fiscal não afirma a eficiência: "ÁÀÂÃÉÊÍÓÔÕÚÜÇ áàâãéêíóôõúüç" & <tags> ✓ ok'
union all select 3, 920002, 'NFS-e', 'D-2', date '2025-03-06',
       E'Primeira linha\r\n\r\nTerceira linha depois de uma vazia\rQuarta\nQuinta'
union all select 4, 920003, 'NF-e', 'D-3', date '2025-03-07',
       repeat('Histórico sem conta de contrapartida definida para o lançamento. ', 120)
union all select 5, 920004, 'NF-e', 'D-4', date '2025-03-08',
       'PALAVRASEMESPACOSQUENAOCABENALARGURADACOLUNAEPRECISASERQUEBRADAEMQUALQUERPONTO' || repeat('X', 60)
)";

class PdfWriters : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    run("delete from tarvo_fis.inconsistencia_contabilizacao");
    run(kFindings);
    findings_ = std::make_unique<Query>(*db_);
    findings_->setSql(FindingsTable::statementLines());
    findings_->open();
    accounts_ = std::make_unique<Query>(*db_);
    accounts_->setSql({QStringLiteral(
        "select 970000 + n as codigo_conta_contabil, '1.' || n as classificacao, 'CONTA DE FLUXO ' || n || "
        "' COM UMA DESCRIÇÃO LONGA QUE NÃO CABE NA COLUNA' as descricao_conta, n * 1000.5 as debito, 0.25 as credito, "
        "n * 1000.5 - 0.25 as saldo from generate_series(1, 150) n order by n")});
    accounts_->open();
    unbalanced_ = std::make_unique<Query>(*db_);
    unbalanced_->setSql({QStringLiteral(
        "select 9601 as codigo_empresa, 980000 + n as numero_lancamento, 990000 + n as chave, date '2025-03-10' as "
        "data, 10.0 as debito, 9.0 as credito, 1.0 as diferenca from generate_series(1, 12) n order by n")});
    unbalanced_->open();
  }
  void TearDown() override {
    findings_.reset();
    accounts_.reset();
    unbalanced_.reset();
    run("delete from tarvo_fis.inconsistencia_contabilizacao");
    db_.reset();
  }
  void run(const char* sql) {
    Query q(*db_);
    q.setSql({QString::fromUtf8(sql)});
    q.execute();
  }

  std::unique_ptr<BandedReport> report(const std::string& which) const {
    std::unique_ptr<BandedReport> r;
    if (which == "inconsistencias")
      r = std::make_unique<InconsistencyReport>(*findings_);
    else
      r = std::make_unique<PreviewReport>(
          *accounts_, unbalanced_.get(),
          EntryTotals{.debitCents = 1134567000, .creditCents = 3750, .lines = 300, .unbalanced = 12, .journalEntries = {}});
    r->pplbEmpresa = QStringLiteral("01-COMERCIAL FIFO & FILHOS LTDA");
    r->pplbPeriodo = QStringLiteral("01/03/2025 a 31/03/2025");
    r->printDate = QDate(2025, 4, 2);
    return r;
  }

  std::unique_ptr<Database> db_;
  std::unique_ptr<Query> findings_, accounts_, unbalanced_;
};

bool writeWithQt(BandedReport& report, const QString& path, const QPageRanges& ranges, int copies) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return report.printPdf(file, ranges, copies);
}

bool writeWithCairo(BandedReport& report, const QString& path, const QPageRanges& ranges, int copies) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return CairoPdfCanvas::printPdf(report, file, ranges, copies);
}

// The pixels of one picture whose grey no pixel of the other within one pixel comes within
// half the scale of, both ways: the glyphs' drift along a line (under a pixel at 100 dpi) and
// the rasterizer's shading of the same outlines pass, a rule, a glyph or a clipped part that
// one of them lacks does not.
int differingPixels(const QString& a, const QString& b) {
  const QImage x = QImage(a).convertToFormat(QImage::Format_Grayscale8);
  const QImage y = QImage(b).convertToFormat(QImage::Format_Grayscale8);
  if (x.isNull() || x.size() != y.size()) return -1;
  const auto oneWay = [](const QImage& p, const QImage& q) {
    int differing = 0;
    for (int row = 0; row < p.height(); ++row)
      for (int col = 0; col < p.width(); ++col) {
        const int grey = p.constScanLine(row)[col];
        bool near = false;
        for (int r = std::max(0, row - 1); r <= std::min(q.height() - 1, row + 1) && !near; ++r)
          for (int c = std::max(0, col - 1); c <= std::min(q.width() - 1, col + 1) && !near; ++c)
            near = std::abs(grey - int(q.constScanLine(r)[c])) <= 128;
        differing += !near;
      }
    return differing;
  };
  return oneWay(x, y) + oneWay(y, x);
}

TEST_F(PdfWriters, CairosFileIsQtsDocumentWordForWordInTheSameFontsAndPlaces) {
  QPageRanges secondAndThird;
  secondAndThird.addRange(2, 3);
  const struct {
    const char* report;
    const char* name;
    QPageRanges ranges;
    int copies;
  } cases[] = {
      {"inconsistencias", "todas", {}, 1},
      {"inconsistencias", "paginas 2 e 3", secondAndThird, 1},
      {"inconsistencias", "duas copias", {}, 2},
      {"previa", "todas", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.report) + ", " + c.name);
    QTemporaryDir dir;
    const QString qt = dir.filePath(QStringLiteral("qt.pdf")), cairo = dir.filePath(QStringLiteral("cairo.pdf"));
    ASSERT_TRUE(writeWithQt(*report(c.report), qt, c.ranges, c.copies));
    ASSERT_TRUE(writeWithCairo(*report(c.report), cairo, c.ranges, c.copies));

    const int pages = test::pdfPageCount(qt);
    EXPECT_GE(pages, c.ranges.isEmpty() ? 3 : 2);
    EXPECT_EQ(test::pdfPageCount(cairo), pages);
    EXPECT_EQ(test::pdfPageSizePoints(cairo), test::pdfPageSizePoints(qt));
    for (const QString& key : {QStringLiteral("Title"), QStringLiteral("Creator")}) {
      EXPECT_FALSE(test::pdfInfo(qt, key).isEmpty()) << key.toStdString();
      EXPECT_EQ(test::pdfInfo(cairo, key), test::pdfInfo(qt, key)) << key.toStdString();
    }
    // The same text; pdftotext's columns of spaces (-layout) follow the words' places to a
    // fraction of a character, so they are left out.
    const QString text = test::pdfText(qt).simplified();
    EXPECT_EQ(test::pdfText(cairo).simplified(), text);
    EXPECT_TRUE(text.contains(QStringLiteral("Pag.: %1").arg(c.ranges.isEmpty() ? 2 : 3)));

    // Every word on the same page and line, where Qt put it. Along a line cairo 1.16 lets the
    // glyphs drift left by up to a thousandth of an em each (it writes the fonts' widths cut
    // to whole thousandths), which adds up to about half a point at the end of the longest
    // lines; a misplaced text is off by more.
    const QList<test::PdfWord> qtWords = test::pdfWords(qt), cairoWords = test::pdfWords(cairo);
    ASSERT_EQ(cairoWords.size(), qtWords.size());
    int misplaced = 0;
    for (qsizetype i = 0; i < qtWords.size(); ++i) {
      const test::PdfWord &a = qtWords[i], &b = cairoWords[i];
      const bool same = a.page == b.page && a.text == b.text && std::abs(a.box.left() - b.box.left()) < 0.6 &&
                        std::abs(a.box.right() - b.box.right()) < 0.6 && std::abs(a.box.top() - b.box.top()) < 0.05 &&
                        std::abs(a.box.bottom() - b.box.bottom()) < 0.05;
      if (!same && ++misplaced <= 5)
        ADD_FAILURE() << "word " << i << ": Qt " << a.page << " \"" << a.text.toStdString() << "\" (" << a.box.left()
                      << ", " << a.box.top() << ", " << a.box.right() << ", " << a.box.bottom() << "), cairo "
                      << b.page << " \"" << b.text.toStdString() << "\" (" << b.box.left() << ", " << b.box.top()
                      << ", " << b.box.right() << ", " << b.box.bottom() << ")";
    }
    EXPECT_EQ(misplaced, 0);

    // The same fonts, embedded, with their text's Unicode (Qt names its subsets without a tag).
    const auto fontsOf = [](const QString& pdf) {
      QStringList names;
      for (const test::PdfFont& f : test::pdfFonts(pdf)) {
        EXPECT_TRUE(f.embedded && f.unicode) << pdf.toStdString() << ": " << f.name.toStdString();
        names << f.name;
      }
      names.sort();
      names.removeDuplicates();
      return names;
    };
    const QStringList fonts = fontsOf(qt);
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.join(u' ').toStdString();
    EXPECT_EQ(fontsOf(cairo), fonts);
    for (const test::PdfFont& f : test::pdfFonts(cairo)) EXPECT_TRUE(f.subset) << f.name.toStdString();

    // The same picture: the rules, the clipped texts and the glyphs.
    for (const int page : {1, pages}) {
      const QString a = test::pdfToPng(qt, page, dir.filePath(QStringLiteral("qt-%1").arg(page)), 100);
      const QString b = test::pdfToPng(cairo, page, dir.filePath(QStringLiteral("cairo-%1").arg(page)), 100);
      EXPECT_EQ(differingPixels(a, b), 0) << "page " << page;
    }
  }
}

}  // namespace
