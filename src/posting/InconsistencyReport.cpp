#include "InconsistencyReport.h"

#include "ApplicationContext.h"
#include "Query.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <memory>
#include <stdexcept>

namespace tarvo {

namespace {

// Item positions and sizes in millimetres from the top left corner of their band.
constexpr double kLineLength = 202.142;
constexpr double kLinePoints = 0.75;

struct TextItem {
  const char* text;
  double left, top, width;
};

struct FieldItem {
  const char* field;
  double left, width;
  Qt::Alignment alignment;
};

const TextItem kTitle{"Relação Inconsistências Contabilização", 99.748, 11.377, 97.102};
const TextItem kEmpresaCaption{"Empresa:", 0.794, 20.638, 14.023};
const TextItem kPeriodoCaption{"Período:", 2.117, 25.400, 12.700};
constexpr double kHeadingTextLeft = 15.610;
constexpr double kEmpresaTextWidth = 113.242;
constexpr double kPeriodoTextWidth = 67.733;
constexpr double kEmpresaTextTop = 20.638;
constexpr double kPeriodoTextTop = 25.400;
const TextItem kColumnCaptions[] = {
    {"Empresa", 0.794, 33.338, 11.113}, {"Data", 13.229, 33.338, 5.821},
    {"Chave", 40.217, 33.338, 8.202},   {"Espécie", 49.477, 33.338, 10.054},
    {"Documento", 86.519, 33.338, 14.288}, {"Descrição", 107.950, 33.338, 12.965},
};
const double kHeadingLines[][2] = {{0.265, 18.256}, {0, 32.808}, {0, 37.306}};  // left, top

const FieldItem kDetailFields[] = {
    {"CODIGO_EMPRESA", 0.529, 11.113, Qt::AlignRight}, {"DATA", 13.229, 16.933, Qt::AlignLeft},
    {"CHAVE", 30.956, 17.463, Qt::AlignRight},         {"ESPECIE", 49.213, 35.983, Qt::AlignLeft},
    {"DOCUMENTO", 86.519, 20.638, Qt::AlignLeft},
};
const FieldItem kDescription{"DESCRICAO_ERRO", 107.950, 85.461, Qt::AlignLeft};

constexpr double kFooterTextTop = 0.529;
const TextItem kFooterIssuer{"Tarvo - Sistemas Corporativos - RB", 0, kFooterTextTop, 52.652};
const TextItem kFooterIssued{"Emissão:", 138.377, kFooterTextTop, 14.023};
constexpr double kPrintDateLeft = 153.723;
constexpr double kPrintDateWidth = 16.404;
const TextItem kFooterPage{"Pag.:", 178.859, kFooterTextTop, 7.408};
constexpr double kPageNumberLeft = 194.998;
constexpr double kPageNumberWidth = 1.852;

QFont arial(double points, bool bold = false, bool italic = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Line breaks of any kind become line separators, so that empty lines stay.
QString memoText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return text;
}

}  // namespace

// Places the bands on the pages: the heading and footer on every page, the detail bands
// in between. Drawing happens only for pages inside the printer's range; without a
// painter it only counts pages.
class InconsistencyReport::Layout {
public:
  Layout(const InconsistencyReport& report, QPrinter& printer, QPainter* painter)
      : report_(report), printer_(printer), painter_(painter) {
    dotsPerMm_ = printer.resolution() / 25.4;
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    pageHeight_ = paint.height();
    footerTop_ = pageHeight_ - mm(kFooterHeight);
    detailFont_ = arial(8);
    fieldHeight_ = std::max(mm(kDetailMinHeight), QFontMetricsF(detailFont_, &printer_).height());
    const int from = printer.fromPage();
    const int to = printer.toPage();
    first_ = from > 0 ? from : 1;
    last_ = to > 0 ? to : INT_MAX;
    for (const FieldItem& f : kDetailFields) columns_.push_back(report.rows_.fieldIndex(QString::fromLatin1(f.field)));
    description_ = report.rows_.fieldIndex(QString::fromLatin1(kDescription.field));
  }

  // Runs through every row; false when the page callback stopped it.
  bool run() {
    const Query& rows = report_.rows_;
    const int count = rows.isOpen() ? rows.recordCount() : 0;
    if (count == 0) return true;  // no data: one blank page
    startPage();
    for (int row = 0; row < count; ++row)
      if (!placeRow(row)) return false;
    return finishPage();
  }

  int pages() const { return page_; }

private:
  double mm(double millimetres) const { return millimetres * dotsPerMm_; }
  bool drawing() const { return painter_ && page_ >= first_ && page_ <= last_; }

  void startPage() {
    ++page_;
    y_ = mm(kHeadingHeight);
    if (!drawing()) return;
    if (pagesDrawn_ > 0) printer_.newPage();
    drawHeading();
    drawFooter();
  }

  bool finishPage() {
    if (!drawing()) return true;
    ++pagesDrawn_;
    return !report_.pagePrinted || report_.pagePrinted(pagesDrawn_);
  }

  bool nextPage() {
    if (!finishPage()) return false;
    startPage();
    return true;
  }

  // One detail band: as high as the wrapped description; moved to the next page when it
  // does not fit, and continued there when it is longer than a page.
  bool placeRow(int row) {
    QTextLayout text(memoText(report_.rows_.cellText(row, description_)), detailFont_, &printer_);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);  // never inside a word
    text.setTextOption(option);
    text.setCacheEnabled(true);
    double height = 0;
    text.beginLayout();
    for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
      line.setLineWidth(mm(kDescription.width));
      line.setPosition(QPointF(0, height));
      height += line.height();
    }
    text.endLayout();
    const double band = std::max(height, mm(kDetailMinHeight));
    const double room = footerTop_ - mm(kHeadingHeight);
    const double firstPart = text.lineCount() ? std::max(text.lineAt(0).height(), fieldHeight_) : band;
    const bool pageStarted = y_ > mm(kHeadingHeight);
    const bool fitsHere = y_ + band <= footerTop_;
    const bool fitsOnAPage = band <= room;
    if (pageStarted && ((!fitsHere && fitsOnAPage) || y_ + firstPart > footerTop_))
      if (!nextPage()) return false;
    if (drawing()) drawFields(row);
    return placeDescription(text, band);
  }

  // Draws the description's lines from the current position, going on on the next page
  // with the line that does not fit.
  bool placeDescription(const QTextLayout& text, double band) {
    double partTop = y_;   // where the band's part on this page starts
    double consumed = 0;   // layout height drawn on earlier pages
    for (int i = 0; i < text.lineCount(); ++i) {
      const QTextLine line = text.lineAt(i);
      double top = partTop + line.y() - consumed;
      if (top + line.height() > footerTop_ && top > partTop) {
        if (!nextPage()) return false;
        partTop = y_;
        consumed = line.y();
        top = partTop;
      }
      // draw() adds the line's own position within the layout.
      if (drawing()) line.draw(painter_, QPointF(mm(kDescription.left), top - line.y()));
    }
    y_ = partTop + band - consumed;
    return true;
  }

  void drawFields(int row) {
    painter_->setFont(detailFont_);
    painter_->setPen(Qt::black);
    const Query& rows = report_.rows_;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i] < 0) continue;
      const FieldItem& f = kDetailFields[i];
      painter_->drawText(QRectF(mm(f.left), y_, mm(f.width), fieldHeight_), f.alignment | Qt::AlignTop,
                         rows.cellText(row, columns_[i]));
    }
  }

  void drawText(const QFont& font, double left, double top, double width, const QString& text,
                Qt::Alignment alignment = Qt::AlignLeft, bool clip = false) {
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    const double height = QFontMetricsF(font, &printer_).height();
    const int flags = int(alignment | Qt::AlignTop) | (clip ? 0 : int(Qt::TextDontClip));
    painter_->drawText(QRectF(mm(left), top, mm(width), height), flags, text);
  }

  void drawLine(double left, double top) {
    QPen pen(Qt::black);
    pen.setWidthF(kLinePoints * printer_.resolution() / 72.0);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(mm(left), top), QPointF(mm(left + kLineLength), top));
  }

  void drawHeading() {
    drawText(arial(14, true), kTitle.left, mm(kTitle.top), kTitle.width, QString::fromUtf8(kTitle.text), Qt::AlignRight);
    const QFont italic = arial(9, false, true);
    drawText(italic, kEmpresaCaption.left, mm(kEmpresaCaption.top), kEmpresaCaption.width,
             QString::fromUtf8(kEmpresaCaption.text));
    drawText(italic, kHeadingTextLeft, mm(kEmpresaTextTop), kEmpresaTextWidth, report_.pplbEmpresa, Qt::AlignLeft, true);
    drawText(italic, kPeriodoCaption.left, mm(kPeriodoCaption.top), kPeriodoCaption.width,
             QString::fromUtf8(kPeriodoCaption.text));
    drawText(italic, kHeadingTextLeft, mm(kPeriodoTextTop), kPeriodoTextWidth, report_.pplbPeriodo, Qt::AlignLeft, true);
    const QFont captions = arial(8);
    for (const TextItem& c : kColumnCaptions)
      drawText(captions, c.left, mm(c.top), c.width, QString::fromUtf8(c.text));
    for (const auto& line : kHeadingLines) drawLine(line[0], mm(line[1]));
  }

  void drawFooter() {
    drawLine(0, footerTop_);
    const QFont font = arial(9);
    const double top = footerTop_ + mm(kFooterTextTop);
    drawText(font, kFooterIssuer.left, top, kFooterIssuer.width, QString::fromUtf8(kFooterIssuer.text));
    drawText(font, kFooterIssued.left, top, kFooterIssued.width, QString::fromUtf8(kFooterIssued.text));
    const QDate date = report_.printDate.isValid() ? report_.printDate : QDate::currentDate();
    drawText(font, kPrintDateLeft, top, kPrintDateWidth, ApplicationContext::formatDate(date));
    drawText(font, kFooterPage.left, top, kFooterPage.width, QString::fromUtf8(kFooterPage.text));
    drawText(font, kPageNumberLeft, top, kPageNumberWidth, QString::number(page_), Qt::AlignRight);
  }

  const InconsistencyReport& report_;
  QPrinter& printer_;
  QPainter* painter_;
  double dotsPerMm_ = 1;
  double pageHeight_ = 0;
  double footerTop_ = 0;
  double fieldHeight_ = 0;
  QFont detailFont_;
  std::vector<int> columns_;
  int description_ = -1;
  int first_ = 1;
  int last_ = INT_MAX;
  int page_ = 0;
  int pagesDrawn_ = 0;
  double y_ = 0;
};

InconsistencyReport::InconsistencyReport(const Query& rows) : rows_(rows) {}

InconsistencyReport::~InconsistencyReport() = default;

void InconsistencyReport::setUpPrinter(QPrinter& printer) {
  printer.setDocName(QStringLiteral("Report"));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(kPageSideMargin, kPageTopMargin, kPageSideMargin, kPageBottomMargin),
                                    QPageLayout::Millimeter));
  printer.setFullPage(false);
  printer.setDuplex(QPrinter::DuplexNone);
}

int InconsistencyReport::pageCount(QPrinter& printer) {
  Layout layout(*this, printer, nullptr);
  layout.run();
  return std::max(1, layout.pages());
}

bool InconsistencyReport::print(QPrinter& printer) {
  if (beforePrint) beforePrint(*this);
  QPainter painter;
  if (!painter.begin(&printer))
    throw std::runtime_error("Não foi possível iniciar a impressão" +
                             (printer.outputFileName().isEmpty()
                                  ? std::string(".")
                                  : " no arquivo \"" + printer.outputFileName().toStdString() + "\"."));
  // Printers that cannot make copies themselves get each copy drawn in full.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0) printer.newPage();
    Layout layout(*this, printer, &painter);
    if (!layout.run()) {
      printer.abort();
      painter.end();
      return false;
    }
  }
  painter.end();
  return true;
}

void InconsistencyReport::writePdf(const QString& fileName, const QString& empresa, const QString& periodo,
                                   const Query& rows, const QDate& printDate) {
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  InconsistencyReport report(rows);
  report.pplbEmpresa = empresa;
  report.pplbPeriodo = periodo;
  report.printDate = printDate;
  report.print(printer);
}

}  // namespace tarvo
