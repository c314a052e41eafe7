#pragma once
#include <QCoreApplication>
#include <QDate>
#include <QFont>
#include <QList>
#include <QPageRanges>
#include <QString>
#include <functional>

class QIODevice;
class QPagedPaintDevice;
class QTextLine;

namespace tarvo {

class PageCanvas;

// The page layout every printed report of ours shares, drawn band by band with QPainter: a
// heading band (title, company, period, column captions) and a footer band (issuer, print
// date, page) on every page, the report's own detail bands in between. The same code prints
// on paper and writes PDF files; text is measured on the device itself. Qt Gui only.
class BandedReport {
  Q_DECLARE_TR_FUNCTIONS(BandedReport)

public:
  virtual ~BandedReport();
  BandedReport(const BandedReport&) = delete;
  BandedReport& operator=(const BandedReport&) = delete;

  // The heading texts ("-" until set).
  QString pplbEmpresa = QStringLiteral("-");
  QString pplbPeriodo = QStringLiteral("-");
  // The date printed in the footer; today unless set.
  QDate printDate;

  // Called after each page goes out with the number of pages done; returning false
  // stops the printing (the cancel dialog).
  std::function<bool(int pagesDone)> pagePrinted;

  // A4 portrait with the reports' margins.
  static void setUpPage(QPagedPaintDevice& device);

  // Draws the report on a set-up device (a PDF file, or a printer), honouring the device's
  // page ranges, `copies` times over. Returns false when pagePrinted stopped it, after
  // abortJob (a printer's abort) ran. Throws std::runtime_error when the report's fonts are
  // missing or the device cannot start (e.g. an unwritable file).
  bool print(QPagedPaintDevice& device, int copies = 1, const std::function<void()>& abortJob = {});
  // Draws the report as a PDF on an open device, the pages of `ranges` (none: all), `copies`
  // times over. False when pagePrinted stopped it. Throws std::runtime_error when the fonts
  // are missing or a write failed (with the device's reason).
  bool printPdf(QIODevice& out, const QPageRanges& ranges, int copies = 1);
  // Lays the report out on a set-up device that nothing paints on, drawing it on `canvas`
  // instead, `copies` times over: how another PDF writer is measured against Qt's on the same
  // layout (bench/, tests/report). False when pagePrinted stopped it; throws as print().
  bool drawOn(QPagedPaintDevice& device, PageCanvas& canvas, int copies = 1);
  // What names the document (a PDF's title, a print job, the file the print dialog proposes):
  // the report, company and period as the heading shows them ("Inconsistências Contábeis -
  // 01-Comercial Tarvo Ltda - 01/03/2025 a 31/03/2025"); a heading text not set is left out.
  // The heading's hook (beforePrinting) runs first.
  QString documentTitle();
  // The title as a file's base name: no folder separators or dots (the print dialog takes
  // what follows a dot for an extension).
  static QString fileBaseName(const QString& title);
  // The number of pages the report takes on this device.
  int pageCount(QPagedPaintDevice& device);

  // The band layout in millimetres, shared with the tests that measure the pages.
  static constexpr double kPageTopMargin = 6.35;
  static constexpr double kPageBottomMargin = 19.05;
  static constexpr double kPageSideMargin = 6.35;
  static constexpr double kHeadingHeight = 38.1;
  static constexpr double kDetailMinHeight = 3.704;
  static constexpr double kFooterHeight = 5.027;
  static constexpr int kPdfResolution = 1200;

  // A column caption in the heading band, in millimetres from the band's left edge.
  struct Caption {
    QString text;
    double left, width;
    Qt::Alignment alignment = Qt::AlignLeft;
  };

  // What keeps the reports' fonts from drawing `characters` (besides the layout's own
  // texts) legibly here: no Arial nor its metric twin Liberation Sans (fontFound false), or
  // the characters the matched family lacks. Without them Qt draws boxes.
  struct FontCheck {
    bool fontFound = true;
    QString family;
    QString missing;
    bool ok() const { return fontFound && missing.isEmpty(); }
  };
  static FontCheck checkFonts(const QString& characters);
  // What a failed check means for the report `reportName` names ("relatório de
  // inconsistências"), in the language of the moment, naming the fonts and the package that
  // provides them; empty when the check passed.
  static QString fontProblem(const QString& reportName, const FontCheck& check);

  static QFont arial(double points, bool bold = false, bool italic = false);
  static QFont detailFont() { return arial(8); }

  class Pages;

protected:
  BandedReport() = default;

  // The title in the heading band, in the language of the moment.
  virtual QString title() const = 0;
  virtual QList<Caption> captions() const = 0;
  // Why the report cannot be drawn here; empty when it can.
  virtual QString fontProblemText() const = 0;
  // Runs before the first page is drawn.
  virtual void beforePrinting() {}
  // Whether there is anything to print; without it, one blank page.
  virtual bool hasBands() const = 0;
  // Places the detail bands from the first page's body on; false when the page callback
  // stopped it.
  virtual bool placeBands(Pages& pages) const = 0;

private:
  // Lays the report out on `device`, drawing it on `canvas`, `copies` times over; false when
  // pagePrinted stopped it.
  bool draw(QPagedPaintDevice& device, PageCanvas& canvas, int copies);
};

// Places the bands on the pages: the heading and footer on every page, the detail bands
// in between. Drawing happens only for pages inside the device's page ranges; without a
// canvas it only counts pages. Positions are device units down from the page's paint
// area; mm() turns millimetres into them. Text is measured on the device.
class BandedReport::Pages {
public:
  Pages(const BandedReport& report, QPagedPaintDevice& device, PageCanvas* canvas);

  // Runs through every band; false when the page callback stopped it.
  bool run();
  int pages() const { return page_; }

  double mm(double millimetres) const { return millimetres * dotsPerMm_; }
  bool drawing() const;
  QPagedPaintDevice& device() const { return device_; }
  double footerTop() const { return footerTop_; }
  double bodyTop() const { return mm(kHeadingHeight); }
  // The top of the next band.
  double y = 0;

  // Ends the page and starts the next; false when the page callback stopped it.
  bool nextPage();
  // Moves to the next page when a band `height` high does not fit under the last one.
  bool makeRoom(double height);
  // Text in a box `width` millimetres wide at `left` millimetres and `top` device units.
  void drawText(const QFont& font, double left, double top, double width, const QString& text,
                Qt::Alignment alignment = Qt::AlignLeft, bool clip = false);
  // Text in a box of device units, as QPainter::drawText(rect, flags, text) places it.
  void drawText(const QFont& font, const QRectF& rect, int flags, const QString& text);
  // A line of a laid-out text (QTextLine::draw).
  void drawTextLine(const QTextLine& line, const QPointF& position);
  // A rule of the report's width from `left` millimetres at `top` device units.
  void drawLine(double left, double top);

private:
  void startPage();
  bool finishPage();
  void drawHeading();
  void drawFooter();

  const BandedReport& report_;
  QPagedPaintDevice& device_;
  PageCanvas* canvas_;
  double dotsPerMm_ = 1;
  double footerTop_ = 0;
  QPageRanges ranges_;  // none: every page
  int page_ = 0;
  int pagesDrawn_ = 0;
};

}  // namespace tarvo
