#include "BandedReport.h"

#include "CheckedDevice.h"
#include "FontMapping.h"
#include "PageCanvas.h"
#include "ShortDateFormat.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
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

constexpr double kTitleLeft = 99.748;
constexpr double kTitleTop = 11.377;
constexpr double kTitleWidth = 97.102;
const TextItem kEmpresaCaption{QT_TRANSLATE_NOOP("BandedReport", "Empresa:"), 0.794, 20.638, 14.023};
const TextItem kPeriodoCaption{QT_TRANSLATE_NOOP("BandedReport", "Período:"), 2.117, 25.400, 12.700};
constexpr double kHeadingTextLeft = 15.610;
constexpr double kEmpresaTextWidth = 113.242;
constexpr double kPeriodoTextWidth = 67.733;
constexpr double kEmpresaTextTop = 20.638;
constexpr double kPeriodoTextTop = 25.400;
constexpr double kCaptionTop = 33.338;
const double kHeadingLines[][2] = {{0.265, 18.256}, {0, 32.808}, {0, 37.306}};  // left, top

constexpr double kFooterTextTop = 0.529;
const TextItem kFooterIssuer{"Tarvo - Sistemas Corporativos - RB", 0, kFooterTextTop, 52.652};
const TextItem kFooterIssued{QT_TRANSLATE_NOOP("BandedReport", "Emissão:"), 138.377, kFooterTextTop, 14.023};
constexpr double kPrintDateLeft = 153.723;
constexpr double kPrintDateWidth = 16.404;
const TextItem kFooterPage{QT_TRANSLATE_NOOP("BandedReport", "Pag.:"), 178.859, kFooterTextTop, 7.408};
constexpr double kPageNumberLeft = 194.998;
constexpr double kPageNumberWidth = 1.852;

// An item's text in the language of the moment (the issuer's name is the same in all).
QString textOf(const TextItem& item) { return QCoreApplication::translate("BandedReport", item.text); }

// The fonts the reports draw with (title; heading texts; captions and rows; footer).
QList<QFont> reportFonts() {
  return {BandedReport::arial(14, true), BandedReport::arial(9, false, true), BandedReport::arial(8),
          BandedReport::arial(9)};
}

}  // namespace

BandedReport::~BandedReport() = default;

QFont BandedReport::arial(double points, bool bold, bool italic) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void BandedReport::setUpPage(QPagedPaintDevice& device) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kPageSideMargin, kPageTopMargin, kPageSideMargin, kPageBottomMargin),
                                   QPageLayout::Millimeter));
}

BandedReport::FontCheck BandedReport::checkFonts(const QString& characters) {
  QStringList accepted = QFont::substitutes(QStringLiteral("Arial"));
  accepted << QStringLiteral("Arial") << FontMapping::replacementFamily();
  // What every report prints (its own texts, dates, numbers, Portuguese words).
  QString chars = QStringLiteral(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 /:.,;-()\"'"
      "ÁÀÂÃÉÊÍÓÔÕÚÜÇáàâãéêíóôõúüç");
  for (const TextItem* item : {&kEmpresaCaption, &kPeriodoCaption, &kFooterIssuer, &kFooterIssued, &kFooterPage})
    chars += textOf(*item);
  chars += characters;
  FontCheck check;
  for (const QFont& font : reportFonts()) {
    // The family the font database actually matched: without Arial or Liberation Sans it is
    // another font (other widths) or none at all (boxes).
    check.family = QFontInfo(font).family();
    const QRawFont raw = QRawFont::fromFont(font);
    if (!accepted.contains(check.family, Qt::CaseInsensitive) || !raw.isValid()) {
      check.fontFound = false;
      return check;
    }
    for (const QChar c : chars)
      if (!raw.supportsCharacter(c) && !check.missing.contains(c)) check.missing += c;
    if (!check.missing.isEmpty()) return check;
  }
  return check;
}

QString BandedReport::fontProblem(const QString& reportName, const FontCheck& check) {
  if (!check.fontFound)
    return tr("Não é possível gerar o %1: a fonte \"Arial\" e a sua substituta \"%2\" não estão instaladas, "
              "e sem elas o texto sairia como caixas ou com outras medidas. Instale o pacote "
              "fonts-liberation (apt-get install fonts-liberation).")
        .arg(reportName, FontMapping::replacementFamily());
  if (!check.missing.isEmpty())
    return tr("Não é possível gerar o %1: a fonte \"%2\" não tem os caracteres \"%3\", que sairiam como "
              "caixas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).")
        .arg(reportName, check.family, check.missing);
  return QString();
}

int BandedReport::pageCount(QPagedPaintDevice& device) {
  Pages layout(*this, device, nullptr);
  layout.run();
  return std::max(1, layout.pages());
}

bool BandedReport::draw(QPagedPaintDevice& device, PageCanvas& canvas, int copies) {
  for (int copy = 0; copy < std::max(1, copies); ++copy) {
    if (copy > 0) canvas.newPage();
    Pages layout(*this, device, &canvas);
    if (!layout.run()) return false;
  }
  return true;
}

bool BandedReport::print(QPagedPaintDevice& device, int copies, const std::function<void()>& abortJob) {
  beforePrinting();
  if (const QString fonts = fontProblemText(); !fonts.isEmpty()) throw std::runtime_error(fonts.toStdString());
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error(tr("Não foi possível iniciar a impressão.").toStdString());
  QtPageCanvas canvas(device, painter);
  if (!draw(device, canvas, copies)) {
    if (abortJob) abortJob();
    painter.end();
    return false;
  }
  painter.end();
  return true;
}

QString BandedReport::documentTitle() {
  beforePrinting();
  QStringList parts{title()};
  for (const QString& heading : {pplbEmpresa, pplbPeriodo})
    if (!heading.trimmed().isEmpty() && heading != u"-") parts << heading.trimmed();
  return parts.join(QStringLiteral(" - "));
}

QString BandedReport::fileBaseName(const QString& title) {
  QString name = title;
  for (QChar c : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'}) name.replace(c, u'-');
  name.remove(u'.');
  return name.simplified();
}

bool BandedReport::printPdf(QIODevice& out, const QPageRanges& ranges, int copies) {
  CheckedDevice device(out);
  QPdfWriter writer(&device);
  writer.setResolution(kPdfResolution);
  writer.setTitle(documentTitle());
  writer.setCreator(QStringLiteral("tarvo-ctb"));
  setUpPage(writer);
  writer.setPageRanges(ranges);
  const bool done = print(writer, copies);
  if (!device.finish()) throw std::runtime_error(device.failure().toStdString());
  return done;
}

bool BandedReport::drawOn(QPagedPaintDevice& device, PageCanvas& canvas, int copies) {
  beforePrinting();
  if (const QString fonts = fontProblemText(); !fonts.isEmpty()) throw std::runtime_error(fonts.toStdString());
  return draw(device, canvas, copies);
}

BandedReport::Pages::Pages(const BandedReport& report, QPagedPaintDevice& device, PageCanvas* canvas)
    : report_(report), device_(device), canvas_(canvas) {
  const int resolution = device.logicalDpiY();
  dotsPerMm_ = resolution / 25.4;
  const QRectF paint = device.pageLayout().paintRectPixels(resolution);
  footerTop_ = paint.height() - mm(kFooterHeight);
  ranges_ = device.pageRanges();
}

bool BandedReport::Pages::run() {
  if (!report_.hasBands()) return true;  // no data: one blank page
  startPage();
  if (!report_.placeBands(*this)) return false;
  return finishPage();
}

bool BandedReport::Pages::drawing() const { return canvas_ && (ranges_.isEmpty() || ranges_.contains(page_)); }

void BandedReport::Pages::startPage() {
  ++page_;
  y = bodyTop();
  if (!drawing()) return;
  if (pagesDrawn_ > 0) canvas_->newPage();
  drawHeading();
  drawFooter();
}

bool BandedReport::Pages::finishPage() {
  if (!drawing()) return true;
  ++pagesDrawn_;
  return !report_.pagePrinted || report_.pagePrinted(pagesDrawn_);
}

bool BandedReport::Pages::nextPage() {
  if (!finishPage()) return false;
  startPage();
  return true;
}

bool BandedReport::Pages::makeRoom(double height) {
  if (y > bodyTop() && y + height > footerTop_) return nextPage();
  return true;
}

void BandedReport::Pages::drawText(const QFont& font, double left, double top, double width, const QString& text,
                                   Qt::Alignment alignment, bool clip) {
  const double height = QFontMetricsF(font, &device_).height();
  const int flags = int(alignment | Qt::AlignTop) | (clip ? 0 : int(Qt::TextDontClip));
  canvas_->drawText(font, QRectF(mm(left), top, mm(width), height), flags, text);
}

void BandedReport::Pages::drawText(const QFont& font, const QRectF& rect, int flags, const QString& text) {
  canvas_->drawText(font, rect, flags, text);
}

void BandedReport::Pages::drawTextLine(const QTextLine& line, const QPointF& position) {
  canvas_->drawTextLine(line, position);
}

void BandedReport::Pages::drawLine(double left, double top) {
  canvas_->drawLine(QPointF(mm(left), top), QPointF(mm(left + kLineLength), top),
                    kLinePoints * device_.logicalDpiY() / 72.0);
}

void BandedReport::Pages::drawHeading() {
  drawText(arial(14, true), kTitleLeft, mm(kTitleTop), kTitleWidth, report_.title(), Qt::AlignRight);
  const QFont italic = arial(9, false, true);
  drawText(italic, kEmpresaCaption.left, mm(kEmpresaCaption.top), kEmpresaCaption.width, textOf(kEmpresaCaption));
  drawText(italic, kHeadingTextLeft, mm(kEmpresaTextTop), kEmpresaTextWidth, report_.pplbEmpresa, Qt::AlignLeft, true);
  drawText(italic, kPeriodoCaption.left, mm(kPeriodoCaption.top), kPeriodoCaption.width, textOf(kPeriodoCaption));
  drawText(italic, kHeadingTextLeft, mm(kPeriodoTextTop), kPeriodoTextWidth, report_.pplbPeriodo, Qt::AlignLeft, true);
  const QFont captions = arial(8);
  for (const Caption& c : report_.captions()) drawText(captions, c.left, mm(kCaptionTop), c.width, c.text, c.alignment);
  for (const auto& line : kHeadingLines) drawLine(line[0], mm(line[1]));
}

void BandedReport::Pages::drawFooter() {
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

}  // namespace tarvo
