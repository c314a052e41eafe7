#include "TableCsvExport.h"

#include "CheckedDevice.h"
#include "CsvWriter.h"
#include "Query.h"
#include "TargetFile.h"
#include "UserLocale.h"

#include <QDateTime>
#include <stdexcept>

namespace tarvo {

namespace {

// The export moves the cursor row by row; whoever shows the query finds it where it was
// opened, whatever happened on the way.
class BackToFirstRow {
public:
  explicit BackToFirstRow(Query& rows) : rows_(rows) {}
  ~BackToFirstRow() { rows_.first(); }
  BackToFirstRow(const BackToFirstRow&) = delete;
  BackToFirstRow& operator=(const BackToFirstRow&) = delete;

private:
  Query& rows_;
};

}  // namespace

QString TableCsvExport::amountCell(double amount) { return UserLocale::csvAmount(amount); }

QString TableCsvExport::cell(const Field& f, const ReportColumn& column) {
  if (f.isNull()) return {};
  if (column.amount()) return amountCell(f.asFloat());
  const QVariant v = f.value();
  if (v.typeId() == QMetaType::QDate) return UserLocale::csvDate(v.toDate());
  if (v.typeId() == QMetaType::QDateTime) return UserLocale::csvDate(v.toDateTime());
  if (v.typeId() == QMetaType::QString) return CsvWriter::textCell(f.asString());
  return f.asString();
}

int TableCsvExport::write(Query& rows, const QList<ReportColumn>& columns, QIODevice& out) {
  const BackToFirstRow restore(rows);
  // A device may take part of a row and say nothing: CheckedDevice asks for the rest.
  CheckedDevice checked(out);
  CsvWriter csv(checked);
  QStringList header;
  for (const ReportColumn& c : columns) header << c.caption;
  csv.writeRow(header);
  int written = 0;
  for (int row = 0; row < rows.recordCount(); ++row) {
    rows.moveTo(row);
    QStringList cells;
    for (const ReportColumn& c : columns) cells << cell(rows.field(c.field), c);
    csv.writeRow(cells);
    ++written;
  }
  if (!checked.finish()) throw std::runtime_error(checked.failure().toStdString());
  return written;
}

int TableCsvExport::write(Query& rows, const QList<ReportColumn>& columns, const QString& path) {
  int written = 0;
  TargetFile::write(path, [&](QIODevice& out) { written = write(rows, columns, out); });
  return written;
}

}
