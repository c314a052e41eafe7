#include "InconsistencyReport.h"

#include "CheckedDevice.h"
#include "FindingsTable.h"
#include "FontMapping.h"
#include "Query.h"
#include "ShortDateFormat.h"
#include "TargetFile.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QRawFont>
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

// Where each findings column sits, in the order of FindingsTable::columns(): its caption
// in the heading band and its value in the detail band. The last one, the description, is
// wrapped over as many lines as it takes.
struct ColumnPlace {
  double captionLeft, captionWidth;
  double left, width;
  Qt::Alignment alignment;
};

const TextItem kTitle{QT_TRANSLATE_NOOP("InconsistencyReport", "Relação Inconsistências Contabilização"), 99.748, 11.377, 97.102};
const TextItem kEmpresaCaption{QT_TRANSLATE_NOOP("InconsistencyReport", "Empresa:"), 0.794, 20.638, 14.023};
const TextItem kPeriodoCaption{QT_TRANSLATE_NOOP("InconsistencyReport", "Período:"), 2.117, 25.400, 12.700};
constexpr double kHeadingTextLeft = 15.610;
constexpr double kEmpresaTextWidth = 113.242;
constexpr double kPeriodoTextWidth = 67.733;
constexpr double kEmpresaTextTop = 20.638;
constexpr double kPeriodoTextTop = 25.400;
constexpr double kCaptionTop = 33.338;
const ColumnPlace kColumnPlaces[] = {
    {0.794, 11.113, 0.529, 11.113, Qt::AlignRight},  {13.229, 5.821, 13.229, 16.933, Qt::AlignLeft},
    {40.217, 8.202, 30.956, 17.463, Qt::AlignRight}, {49.477, 10.054, 49.213, 35.983, Qt::AlignLeft},
    {86.519, 14.288, 86.519, 20.638, Qt::AlignLeft}, {107.950, 12.965, 107.950, 85.461, Qt::AlignLeft},
};
constexpr int kDescriptionColumn = int(std::size(kColumnPlaces)) - 1;
const ColumnPlace& kDescription = kColumnPlaces[kDescriptionColumn];
const double kHeadingLines[][2] = {{0.265, 18.256}, {0, 32.808}, {0, 37.306}};  // left, top

constexpr double kFooterTextTop = 0.529;
const TextItem kFooterIssuer{"Tarvo - Sistemas Corporativos - RB", 0, kFooterTextTop, 52.652};
const TextItem kFooterIssued{QT_TRANSLATE_NOOP("InconsistencyReport", "Emissão:"), 138.377, kFooterTextTop, 14.023};
constexpr double kPrintDateLeft = 153.723;
constexpr double kPrintDateWidth = 16.404;
const TextItem kFooterPage{QT_TRANSLATE_NOOP("InconsistencyReport", "Pag.:"), 178.859, kFooterTextTop, 7.408};
constexpr double kPageNumberLeft = 194.998;
constexpr double kPageNumberWidth = 1.852;

// An item's text in the language of the moment (the issuer's name is the same in all).
QString textOf(const TextItem& item) { return QCoreApplication::translate("InconsistencyReport", item.text); }

QFont arial(double points, bool bold = false, bool italic = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// The fonts the report draws with (title; heading texts; captions and rows; footer).
QList<QFont> reportFonts() { return {arial(14, true), arial(9, false, true), arial(8), arial(9)}; }

// What the report always prints (its own texts, dates, numbers, Portuguese words).
QString reportCharacters() {
  QString chars = QStringLiteral(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 /:.,;-()\"'"
      "ÁÀÂÃÉÊÍÓÔÕÚÜÇáàâãéêíóôõúüç");
  for (const TextItem* item : {&kTitle, &kEmpresaCaption, &kPeriodoCaption, &kFooterIssuer, &kFooterIssued, &kFooterPage})
    chars += textOf(*item);
  for (const FindingsColumn& c : FindingsTable::columns()) chars += c.caption;
  return chars;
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
// in between. Drawing happens only for pages inside the device's page ranges; without a
// painter it only counts pages.
class InconsistencyReport::Layout {
public:
  Layout(const InconsistencyReport& report, QPagedPaintDevice& device, QPainter* painter)
      : report_(report), device_(device), painter_(painter) {
    const int resolution = device.logicalDpiY();
    dotsPerMm_ = resolution / 25.4;
    const QRectF paint = device.pageLayout().paintRectPixels(resolution);
    pageHeight_ = paint.height();
    footerTop_ = pageHeight_ - mm(kFooterHeight);
    detailFont_ = arial(8);
    fieldHeight_ = std::max(mm(kDetailMinHeight), QFontMetricsF(detailFont_, &device_).height());
    ranges_ = device.pageRanges();
    const QList<FindingsColumn>& columns = FindingsTable::columns();
    for (int i = 0; i < kDescriptionColumn && i < columns.size(); ++i)
      columns_.push_back(report.rows_.fieldIndex(columns[i].field));
    description_ = kDescriptionColumn < columns.size() ? report.rows_.fieldIndex(columns[kDescriptionColumn].field) : -1;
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
  bool drawing() const { return painter_ && (ranges_.isEmpty() || ranges_.contains(page_)); }

  void startPage() {
    ++page_;
    y_ = mm(kHeadingHeight);
    if (!drawing()) return;
    if (pagesDrawn_ > 0) device_.newPage();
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
    QTextLayout text(memoText(report_.rows_.cellText(row, description_)), detailFont_, &device_);
    QTextOption option(Qt::AlignLeft);
    // At word boundaries; a word longer than the column is broken where it reaches the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
      const ColumnPlace& f = kColumnPlaces[i];
      painter_->drawText(QRectF(mm(f.left), y_, mm(f.width), fieldHeight_), f.alignment | Qt::AlignTop,
                         rows.cellText(row, columns_[i]));
    }
  }

  void drawText(const QFont& font, double left, double top, double width, const QString& text,
                Qt::Alignment alignment = Qt::AlignLeft, bool clip = false) {
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    const double height = QFontMetricsF(font, &device_).height();
    const int flags = int(alignment | Qt::AlignTop) | (clip ? 0 : int(Qt::TextDontClip));
    painter_->drawText(QRectF(mm(left), top, mm(width), height), flags, text);
  }

  void drawLine(double left, double top) {
    QPen pen(Qt::black);
    pen.setWidthF(kLinePoints * device_.logicalDpiY() / 72.0);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(mm(left), top), QPointF(mm(left + kLineLength), top));
  }

  void drawHeading() {
    drawText(arial(14, true), kTitle.left, mm(kTitle.top), kTitle.width, textOf(kTitle), Qt::AlignRight);
    const QFont italic = arial(9, false, true);
    drawText(italic, kEmpresaCaption.left, mm(kEmpresaCaption.top), kEmpresaCaption.width,
             textOf(kEmpresaCaption));
    drawText(italic, kHeadingTextLeft, mm(kEmpresaTextTop), kEmpresaTextWidth, report_.pplbEmpresa, Qt::AlignLeft, true);
    drawText(italic, kPeriodoCaption.left, mm(kPeriodoCaption.top), kPeriodoCaption.width,
             textOf(kPeriodoCaption));
    drawText(italic, kHeadingTextLeft, mm(kPeriodoTextTop), kPeriodoTextWidth, report_.pplbPeriodo, Qt::AlignLeft, true);
    const QFont captions = arial(8);
    const QList<FindingsColumn>& columns = FindingsTable::columns();
    for (int i = 0; i <= kDescriptionColumn && i < columns.size(); ++i)
      drawText(captions, kColumnPlaces[i].captionLeft, mm(kCaptionTop), kColumnPlaces[i].captionWidth, columns[i].caption);
    for (const auto& line : kHeadingLines) drawLine(line[0], mm(line[1]));
  }

  void drawFooter() {
    drawLine(0, footerTop_);
    const QFont font = arial(9);
    const double top = footerTop_ + mm(kFooterTextTop);
    drawText(font, kFooterIssuer.left, top, kFooterIssuer.width, textOf(kFooterIssuer));
    drawText(font, kFooterIssued.left, top, kFooterIssued.width, textOf(kFooterIssued));
    const QDate date = report_.printDate.isValid() ? report_.printDate : QDate::currentDate();
    drawText(font, kPrintDateLeft, top, kPrintDateWidth, ShortDateFormat::format(date));
    drawText(font, kFooterPage.left, top, kFooterPage.width, textOf(kFooterPage));
    drawText(font, kPageNumberLeft, top, kPageNumberWidth, QString::number(page_), Qt::AlignRight);
  }

  const InconsistencyReport& report_;
  QPagedPaintDevice& device_;
  QPainter* painter_;
  double dotsPerMm_ = 1;
  double pageHeight_ = 0;
  double footerTop_ = 0;
  double fieldHeight_ = 0;
  QFont detailFont_;
  std::vector<int> columns_;
  int description_ = -1;
  QPageRanges ranges_;  // none: every page
  int page_ = 0;
  int pagesDrawn_ = 0;
  double y_ = 0;
};

InconsistencyReport::InconsistencyReport(const Query& rows) : rows_(rows) {}

InconsistencyReport::~InconsistencyReport() = default;

void InconsistencyReport::setUpPage(QPagedPaintDevice& device) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kPageSideMargin, kPageTopMargin, kPageSideMargin, kPageBottomMargin),
                                   QPageLayout::Millimeter));
}

int InconsistencyReport::pageCount(QPagedPaintDevice& device) {
  Layout layout(*this, device, nullptr);
  layout.run();
  return std::max(1, layout.pages());
}

QString InconsistencyReport::fontProblem() {
  QStringList accepted = QFont::substitutes(QStringLiteral("Arial"));
  accepted << QStringLiteral("Arial") << FontMapping::replacementFamily();
  const QString chars = reportCharacters();
  for (const QFont& font : reportFonts()) {
    // The family the font database actually matched: without Arial or Liberation Sans it is
    // another font (other widths) or none at all (boxes).
    const QString family = QFontInfo(font).family();
    const QRawFont raw = QRawFont::fromFont(font);
    if (!accepted.contains(family, Qt::CaseInsensitive) || !raw.isValid())
      return tr("Não é possível gerar o relatório de inconsistências: a fonte \"Arial\" e a sua "
                "substituta \"%1\" não estão instaladas, e sem elas o texto sairia como caixas "
                "ou com outras medidas. Instale o pacote fonts-liberation "
                "(apt-get install fonts-liberation).")
          .arg(FontMapping::replacementFamily());
    QString missing;
    for (const QChar c : chars)
      if (!raw.supportsCharacter(c) && !missing.contains(c)) missing += c;
    if (!missing.isEmpty())
      return tr("Não é possível gerar o relatório de inconsistências: a fonte \"%1\" não tem os "
                "caracteres \"%2\", que sairiam como caixas. Instale o pacote fonts-liberation "
                "(apt-get install fonts-liberation).")
          .arg(family, missing);
  }
  return QString();
}

bool InconsistencyReport::print(QPagedPaintDevice& device, int copies, const std::function<void()>& abortJob) {
  if (beforePrint) beforePrint(*this);
  if (const QString fonts = fontProblem(); !fonts.isEmpty()) throw std::runtime_error(fonts.toStdString());
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error(tr("Não foi possível iniciar a impressão.").toStdString());
  for (int copy = 0; copy < std::max(1, copies); ++copy) {
    if (copy > 0) device.newPage();
    Layout layout(*this, device, &painter);
    if (!layout.run()) {
      if (abortJob) abortJob();
      painter.end();
      return false;
    }
  }
  painter.end();
  return true;
}

bool InconsistencyReport::printPdf(QIODevice& out, const QPageRanges& ranges, int copies) {
  CheckedDevice device(out);
  QPdfWriter writer(&device);
  writer.setResolution(kPdfResolution);
  writer.setTitle(QStringLiteral("Report"));
  writer.setCreator(QStringLiteral("tarvo-ctb"));
  setUpPage(writer);
  writer.setPageRanges(ranges);
  const bool done = print(writer, copies);
  if (!device.finish()) throw std::runtime_error(device.failure().toStdString());
  return done;
}

void InconsistencyReport::writePdf(QIODevice& out, const QString& empresa, const QString& periodo,
                                   const Query& rows, const QDate& printDate) {
  InconsistencyReport report(rows);
  report.pplbEmpresa = empresa;
  report.pplbPeriodo = periodo;
  report.printDate = printDate;
  report.printPdf(out, QPageRanges());
}

void InconsistencyReport::writePdf(const QString& fileName, const QString& empresa, const QString& periodo,
                                   const Query& rows, const QDate& printDate) {
  // Before the file: a report that cannot be drawn leaves the target as it was.
  if (const QString fonts = fontProblem(); !fonts.isEmpty()) throw std::runtime_error(fonts.toStdString());
  TargetFile file(fileName);
  try {
    writePdf(file.device(), empresa, periodo, rows, printDate);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(TargetFile::failure(fileName, QString::fromUtf8(e.what())).toStdString());
  }
  file.commit();
}

}  // namespace tarvo
