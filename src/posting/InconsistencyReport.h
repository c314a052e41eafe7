#pragma once
#include <QDate>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

namespace tarvo {

class Query;

// The printed list of inconsistencies, drawn band by band with QPainter: a heading band
// (title, company, period, column captions) and a footer band (issuer, print date, page)
// on every page, one detail band per row of the query in the query's order. The same code
// prints on paper and writes PDF files; text is measured on the printer itself. Needs no
// window: a command line program can write the PDF through writePdf().
class InconsistencyReport {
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

  // A4 portrait, the report's margins, document name "Report", full resolution.
  static void setUpPrinter(QPrinter& printer);

  // Draws the report on a set-up printer, honouring its page range and copies. Returns
  // false when pagePrinted stopped it (the printer job is then aborted). Throws
  // std::runtime_error when the printer cannot start (e.g. an unwritable file).
  bool print(QPrinter& printer);
  // The number of pages the report takes on this printer.
  int pageCount(QPrinter& printer);

  // Writes the report as a PDF file. Throws std::runtime_error when the file cannot be
  // written.
  static void writePdf(const QString& fileName, const QString& empresa, const QString& periodo,
                       const Query& rows, const QDate& printDate = QDate());

  // The band layout in millimetres, shared with the tests that measure the pages.
  static constexpr double kPageTopMargin = 6.35;
  static constexpr double kPageBottomMargin = 19.05;
  static constexpr double kPageSideMargin = 6.35;
  static constexpr double kHeadingHeight = 38.1;
  static constexpr double kDetailMinHeight = 3.704;
  static constexpr double kFooterHeight = 5.027;

private:
  class Layout;
  const Query& rows_;
};

}  // namespace tarvo
