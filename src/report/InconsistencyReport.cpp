#include "InconsistencyReport.h"

#include "FindingsTable.h"
#include "Query.h"
#include "TargetFile.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

namespace tarvo {

namespace {

const char* const kTitle = QT_TRANSLATE_NOOP("InconsistencyReport", "Relação Inconsistências Contabilização");

// Where each findings column sits, in the order of FindingsTable::columns(): its caption
// in the heading band and its value in the detail band (millimetres from the band's left
// edge). The last one, the description, is wrapped over as many lines as it takes.
struct ColumnPlace {
  double captionLeft, captionWidth;
  double left, width;
  Qt::Alignment alignment;
};

const ColumnPlace kColumnPlaces[] = {
    {0.794, 11.113, 0.529, 11.113, Qt::AlignRight},  {13.229, 5.821, 13.229, 16.933, Qt::AlignLeft},
    {40.217, 8.202, 30.956, 17.463, Qt::AlignRight}, {49.477, 10.054, 49.213, 35.983, Qt::AlignLeft},
    {86.519, 14.288, 86.519, 20.638, Qt::AlignLeft}, {107.950, 12.965, 107.950, 85.461, Qt::AlignLeft},
};
constexpr int kDescriptionColumn = int(std::size(kColumnPlaces)) - 1;
const ColumnPlace& kDescription = kColumnPlaces[kDescriptionColumn];

// Line breaks of any kind become line separators, so that empty lines stay.
QString memoText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return text;
}

}  // namespace

InconsistencyReport::InconsistencyReport(const Query& rows) : rows_(rows) {}

InconsistencyReport::~InconsistencyReport() = default;

QString InconsistencyReport::title() const { return tr(kTitle); }

QList<BandedReport::Caption> InconsistencyReport::captions() const {
  QList<Caption> captions;
  const QList<ReportColumn>& columns = FindingsTable::columns();
  for (int i = 0; i <= kDescriptionColumn && i < columns.size(); ++i)
    captions.push_back({columns[i].caption, kColumnPlaces[i].captionLeft, kColumnPlaces[i].captionWidth});
  return captions;
}

void InconsistencyReport::beforePrinting() {
  if (beforePrint) beforePrint(*this);
}

bool InconsistencyReport::hasBands() const { return rows_.isOpen() && rows_.recordCount() > 0; }

bool InconsistencyReport::placeBands(Pages& pages) const {
  const QList<ReportColumn>& columns = FindingsTable::columns();
  std::vector<int> fields;
  for (int i = 0; i < kDescriptionColumn && i < columns.size(); ++i)
    fields.push_back(rows_.fieldIndex(columns[i].field));
  const int description =
      kDescriptionColumn < columns.size() ? rows_.fieldIndex(columns[kDescriptionColumn].field) : -1;
  const int count = rows_.recordCount();
  for (int row = 0; row < count; ++row)
    if (!placeRow(pages, row, fields, description)) return false;
  return true;
}

// One detail band: as high as the wrapped description; moved to the next page when it does
// not fit, and continued there, from the line that does not fit, when it is longer than a page.
bool InconsistencyReport::placeRow(Pages& pages, int row, const std::vector<int>& columns, int description) const {
  const QFont font = detailFont();
  QTextLayout text(memoText(rows_.cellText(row, description)), font, &pages.device());
  QTextOption option(Qt::AlignLeft);
  // At word boundaries; a word longer than the column is broken where it reaches the edge.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text.setTextOption(option);
  text.setCacheEnabled(true);
  double height = 0;
  text.beginLayout();
  for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
    line.setLineWidth(pages.mm(kDescription.width));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  text.endLayout();
  const double fieldHeight = std::max(pages.mm(kDetailMinHeight), QFontMetricsF(font, &pages.device()).height());
  const double band = std::max(height, pages.mm(kDetailMinHeight));
  const double room = pages.footerTop() - pages.bodyTop();
  const double firstPart = text.lineCount() ? std::max(text.lineAt(0).height(), fieldHeight) : band;
  const bool pageStarted = pages.y > pages.bodyTop();
  const bool fitsHere = pages.y + band <= pages.footerTop();
  const bool fitsOnAPage = band <= room;
  if (pageStarted && ((!fitsHere && fitsOnAPage) || pages.y + firstPart > pages.footerTop()))
    if (!pages.nextPage()) return false;
  if (pages.drawing()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] < 0) continue;
      const ColumnPlace& f = kColumnPlaces[i];
      pages.drawText(font, QRectF(pages.mm(f.left), pages.y, pages.mm(f.width), fieldHeight),
                     int(f.alignment | Qt::AlignTop), rows_.cellText(row, columns[i]));
    }
  }
  // The description's lines from the current position, going on on the next page with the
  // line that does not fit.
  double partTop = pages.y;  // where the band's part on this page starts
  double consumed = 0;       // layout height drawn on earlier pages
  for (int i = 0; i < text.lineCount(); ++i) {
    const QTextLine line = text.lineAt(i);
    double top = partTop + line.y() - consumed;
    if (top + line.height() > pages.footerTop() && top > partTop) {
      if (!pages.nextPage()) return false;
      partTop = pages.y;
      consumed = line.y();
      top = partTop;
    }
    // draw() adds the line's own position within the layout.
    if (pages.drawing()) pages.drawTextLine(line, QPointF(pages.mm(kDescription.left), top - line.y()));
  }
  pages.y = partTop + band - consumed;
  return true;
}

QString InconsistencyReport::fontProblem() {
  QString chars = tr(kTitle);
  for (const ReportColumn& c : FindingsTable::columns()) chars += c.caption;
  return fontProblem(checkFonts(chars));
}

QString InconsistencyReport::fontProblem(const FontCheck& check) {
  return BandedReport::fontProblem(tr("relatório de inconsistências"), check);
}

void InconsistencyReport::writePdf(QIODevice& out, const QString& empresa, const QString& periodo, const Query& rows,
                                   const QDate& printDate) {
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
  TargetFile::write(fileName, [&](QIODevice& out) { writePdf(out, empresa, periodo, rows, printDate); });
}

}  // namespace tarvo
