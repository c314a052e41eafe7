#include "PreviewReport.h"

#include "EcdChecks.h"
#include "UserLocale.h"
#include "GeneratedEntryTotals.h"
#include "Query.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <algorithm>

namespace tarvo {

namespace {

const char* const kTitle = QT_TRANSLATE_NOOP("PreviewReport", "Prévia do Movimento Contábil");
const char* const kEcdTitle = QT_TRANSLATE_NOOP("PreviewReport", "Pré-validação ECD");
const char* const kEcdEntries = QT_TRANSLATE_NOOP("PreviewReport", "Lançamentos: %1");

// Where a column sits in its band, in millimetres from the band's left edge; the amounts of
// both lists and of the grand totals share the three columns on the right.
struct Place {
  double left, width;
  Qt::Alignment alignment;
};
constexpr Place kDebit{120.0, 24.0, Qt::AlignRight};
constexpr Place kCredit{146.0, 24.0, Qt::AlignRight};
constexpr Place kNet{172.0, 24.0, Qt::AlignRight};
// In the order of GeneratedEntryTotals::accountColumns().
constexpr Place kAccountPlaces[] = {
    {0.529, 17.5, Qt::AlignRight}, {20.5, 28.0, Qt::AlignLeft}, {50.0, 68.0, Qt::AlignLeft}, kDebit, kCredit, kNet,
};
// In the order of GeneratedEntryTotals::unbalancedColumns().
constexpr Place kUnbalancedPlaces[] = {
    {0.529, 15.0, Qt::AlignRight},
    {17.0, 20.0, Qt::AlignRight},
    {39.0, 20.0, Qt::AlignRight},
    {62.0, 20.0, Qt::AlignLeft},
    kDebit,
    kCredit,
    kNet,
};
constexpr double kTotalsGap = 2.0;  // before the grand totals and before the unbalanced entries

// A cell as the viewer's grid shows it: money to the cent with pt-BR separators.
QString cell(const Query& q, int row, int column, bool amount) {
  if (column < 0) return QString();
  if (!amount || q.cellIsNull(row, column)) return q.cellText(row, column);
  return UserLocale::amount(q.cellValue(row, column).toDouble());
}

// One band of a list: every column of `row` in its place.
template <size_t N>
void drawRow(BandedReport::Pages& pages, const QFont& font, const Query& q, int row, const QList<ReportColumn>& columns,
             const Place (&places)[N]) {
  for (size_t i = 0; i < N && i < size_t(columns.size()); ++i)
    pages.drawText(font, places[i].left, pages.y, places[i].width,
                   cell(q, row, q.fieldIndex(columns[i].field), columns[i].amount()), places[i].alignment, true);
}

}  // namespace

PreviewReport::PreviewReport(const Query& accounts, const Query* unbalanced, const EntryTotals& totals)
    : accounts_(accounts), unbalanced_(unbalanced), totals_(totals) {}

PreviewReport::~PreviewReport() = default;

QString PreviewReport::title() const { return tr(kTitle); }

QList<BandedReport::Caption> PreviewReport::captions() const {
  QList<Caption> captions;
  const QList<ReportColumn> columns = GeneratedEntryTotals::accountColumns();
  for (size_t i = 0; i < std::size(kAccountPlaces) && i < size_t(columns.size()); ++i)
    captions.push_back(
        {columns[i].caption, kAccountPlaces[i].left, kAccountPlaces[i].width, kAccountPlaces[i].alignment});
  return captions;
}

void PreviewReport::beforePrinting() {
  if (beforePrint) beforePrint(*this);
}

bool PreviewReport::placeBands(Pages& pages) const {
  const QFont font = detailFont();
  const QFont bold = arial(8, true);
  const double band = std::max(pages.mm(kDetailMinHeight), QFontMetricsF(bold, &pages.device()).height());

  const QList<ReportColumn> accountColumns = GeneratedEntryTotals::accountColumns();
  const int accounts = accounts_.isOpen() ? accounts_.recordCount() : 0;
  for (int row = 0; row < accounts; ++row) {
    if (!pages.makeRoom(band)) return false;
    if (pages.drawing()) drawRow(pages, font, accounts_, row, accountColumns, kAccountPlaces);
    pages.y += band;
  }

  // The grand totals: a rule, the amounts under the accounts' own, the entry lines and the
  // unbalanced entries, kept together.
  if (!pages.makeRoom(pages.mm(kTotalsGap) + 3 * band)) return false;
  if (pages.y > pages.bodyTop()) pages.y += pages.mm(kTotalsGap);
  if (pages.drawing()) {
    pages.drawLine(0, pages.y);
    const double top = pages.y + pages.mm(kTotalsGap) / 2;
    pages.drawText(bold, kAccountPlaces[2].left, top, kAccountPlaces[2].width, tr("Total do movimento"));
    pages.drawText(bold, kDebit.left, top, kDebit.width, UserLocale::amount(totals_.debit()), kDebit.alignment);
    pages.drawText(bold, kCredit.left, top, kCredit.width, UserLocale::amount(totals_.credit()), kCredit.alignment);
    pages.drawText(bold, kNet.left, top, kNet.width, UserLocale::amount(totals_.net()), kNet.alignment);
    pages.drawText(font, kAccountPlaces[2].left, top + band, kAccountPlaces[2].width,
                   tr("Partidas: %1").arg(UserLocale::count(totals_.lines)));
    pages.drawText(bold, kAccountPlaces[2].left, top + 2 * band, kAccountPlaces[2].width + kDebit.width,
                   tr("Lançamentos desbalanceados: %1").arg(UserLocale::count(totals_.unbalanced)));
  }
  pages.y += pages.mm(kTotalsGap) / 2 + 3 * band;

  // The unbalanced entries under captions of their own, repeated on each page they take.
  const int unbalanced = unbalanced_ && unbalanced_->isOpen() ? unbalanced_->recordCount() : 0;
  const QList<ReportColumn> unbalancedColumns = GeneratedEntryTotals::unbalancedColumns();
  if (unbalanced > 0) {
    if (!pages.makeRoom(pages.mm(kTotalsGap) + 2 * band)) return false;
    if (pages.y > pages.bodyTop()) pages.y += pages.mm(kTotalsGap);
  }
  bool captioned = false;
  for (int row = 0; row < unbalanced; ++row) {
    const double needed = captioned ? band : 2 * band;
    const double before = pages.y;
    if (!pages.makeRoom(needed)) return false;
    if (pages.y < before) captioned = false;  // a new page
    if (!captioned) {
      if (pages.drawing())
        for (size_t i = 0; i < std::size(kUnbalancedPlaces) && i < size_t(unbalancedColumns.size()); ++i)
          pages.drawText(bold, kUnbalancedPlaces[i].left, pages.y, kUnbalancedPlaces[i].width,
                         unbalancedColumns[i].caption, kUnbalancedPlaces[i].alignment, true);
      pages.y += band;
      captioned = true;
    }
    if (pages.drawing()) drawRow(pages, font, *unbalanced_, row, unbalancedColumns, kUnbalancedPlaces);
    pages.y += band;
  }
  return placeEcdChecks(pages, band);
}

// The heading kept with the first check; a check's entries stay with it, on one line (the
// first ones, "..." when there are more).
bool PreviewReport::placeEcdChecks(Pages& pages, double band) const {
  if (!ecdChecks) return true;
  const QFont font = detailFont();
  const QFont bold = arial(8, true);
  if (!pages.makeRoom(pages.mm(kTotalsGap) + 2 * band)) return false;
  if (pages.y > pages.bodyTop()) pages.y += pages.mm(kTotalsGap);
  if (pages.drawing()) pages.drawText(bold, kAccountPlaces[0].left, pages.y, 100.0, tr(kEcdTitle));
  pages.y += band;
  for (const EcdChecks::Check& c : ecdChecks->checks()) {
    const bool listed = c.count > 0;
    if (!pages.makeRoom(listed ? 2 * band : band)) return false;
    if (pages.drawing()) {
      pages.drawText(font, kAccountPlaces[0].left, pages.y, 115.0, EcdChecks::caption(c), Qt::AlignLeft, true);
      pages.drawText(font, kDebit.left, pages.y, kDebit.width, EcdChecks::severityCaption(c.severity));
      pages.drawText(listed ? bold : font, kNet.left, pages.y, kNet.width, UserLocale::count(c.count), kNet.alignment);
      if (listed) {
        QStringList entries;
        for (qint64 e : c.entries) entries << QString::number(e);
        QString text = entries.join(QStringLiteral(", "));
        if (c.count > c.entries.size()) text += QStringLiteral(", ...");
        pages.drawText(font, 5.0, pages.y + band, kNet.left + kNet.width - 5.0, tr(kEcdEntries).arg(text),
                       Qt::AlignLeft, true);
      }
    }
    pages.y += listed ? 2 * band : band;
  }
  return true;
}

QString PreviewReport::fontProblem() {
  QString chars = tr(kTitle) + tr("Total do movimento") + tr("Partidas: %1") + tr("Lançamentos desbalanceados: %1");
  for (const ReportColumn& c : GeneratedEntryTotals::accountColumns()) chars += c.caption;
  for (const ReportColumn& c : GeneratedEntryTotals::unbalancedColumns()) chars += c.caption;
  chars += tr(kEcdTitle) + tr(kEcdEntries) + EcdChecks::severityCaption(EcdChecks::Severity::Error) +
           EcdChecks::severityCaption(EcdChecks::Severity::Warning);
  for (const char* name : EcdChecks::names()) chars += EcdChecks::caption(name);
  return fontProblem(checkFonts(chars));
}

QString PreviewReport::fontProblem(const FontCheck& check) {
  return BandedReport::fontProblem(tr("relatório da prévia do movimento"), check);
}

}  // namespace tarvo
