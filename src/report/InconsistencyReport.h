#pragma once
#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <functional>

class QIODevice;
class QPageRanges;
class QPagedPaintDevice;

namespace tarvo {

class Query;

// The printed list of inconsistencies, drawn band by band with QPainter: a heading band
// (title, company, period, column captions) and a footer band (issuer, print date, page)
// on every page, one detail band per row of the query in the query's order. The same code
// prints on paper and writes PDF files; text is measured on the device itself. Needs no
// widget: a command line program writes the PDF through writePdf() on a QGuiApplication.
class InconsistencyReport {
  Q_DECLARE_TR_FUNCTIONS(InconsistencyReport)

public:
  // Reads the rows of an open query (from its first row to its last, without moving its
  // cursor) with the columns CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO and
  // DESCRICAO_ERRO.
  explicit InconsistencyReport(const Query& rows);
  ~InconsistencyReport();
  InconsistencyReport(const InconsistencyReport&) = delete;
  InconsistencyReport& operator=(const InconsistencyReport&) = delete;

  // The heading texts ("-" until set).
  QString pplbEmpresa = QStringLiteral("-");
  QString pplbPeriodo = QStringLiteral("-");
  // The date printed in the footer; today unless set.
  QDate printDate;

  // Runs before the first page is drawn (the viewer copies its heading texts here).
  std::function<void(InconsistencyReport&)> beforePrint;
  // Called after each page goes out with the number of pages done; returning false
  // stops the printing (the cancel dialog).
  std::function<bool(int pagesDone)> pagePrinted;

  // A4 portrait with the report's margins.
  static void setUpPage(QPagedPaintDevice& device);

  // Draws the report on a set-up device (a PDF file, or a printer), honouring the device's
  // page ranges, `copies` times over. Returns false when pagePrinted stopped it, after
  // abortJob (a printer's abort) ran. Throws std::runtime_error when the report's fonts are
  // missing (fontProblem) or the device cannot start (e.g. an unwritable file).
  bool print(QPagedPaintDevice& device, int copies = 1, const std::function<void()>& abortJob = {});

  // Why the report cannot be drawn legibly here, in Portuguese, naming the fonts and the
  // package that provides them; empty when its fonts resolve to Arial or its metric twin
  // Liberation Sans with every glyph the report needs. Without them Qt draws boxes.
  static QString fontProblem();
  // Draws the report as a PDF on an open device, the pages of `ranges` (none: all), `copies`
  // times over. False when pagePrinted stopped it. Throws std::runtime_error when the fonts
  // are missing or a write failed (with the device's reason).
  bool printPdf(QIODevice& out, const QPageRanges& ranges, int copies = 1);
  // The number of pages the report takes on this device.
  int pageCount(QPagedPaintDevice& device);

  // Writes the report as a PDF file, beside the target and renamed into place when complete
  // (TargetFile). Throws std::runtime_error, the target untouched, when the fonts are
  // missing, the target is not a regular file, or any write, the flush or the rename fails.
  static void writePdf(const QString& fileName, const QString& empresa, const QString& periodo,
                       const Query& rows, const QDate& printDate = QDate());
  // The same PDF on an open device; a failed write throws with the device's reason.
  static void writePdf(QIODevice& out, const QString& empresa, const QString& periodo, const Query& rows,
                       const QDate& printDate = QDate());

  // The band layout in millimetres, shared with the tests that measure the pages.
  static constexpr double kPageTopMargin = 6.35;
  static constexpr double kPageBottomMargin = 19.05;
  static constexpr double kPageSideMargin = 6.35;
  static constexpr double kHeadingHeight = 38.1;
  static constexpr double kDetailMinHeight = 3.704;
  static constexpr double kFooterHeight = 5.027;
  static constexpr int kPdfResolution = 1200;

private:
  class Layout;
  const Query& rows_;
};

}  // namespace tarvo
