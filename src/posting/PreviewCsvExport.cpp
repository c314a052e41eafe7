#include "PreviewCsvExport.h"

#include "CheckedDevice.h"
#include "CsvWriter.h"
#include "EntryTotals.h"
#include "GeneratedEntryTotals.h"
#include "PostingPreview.h"
#include "Query.h"
#include "TargetFile.h"

#include <stdexcept>

namespace tarvo {

QString PreviewCsvExport::amountCell(double amount) {
  const qint64 cents = EntryTotals::cents(amount);
  const qint64 whole = cents < 0 ? -cents : cents;
  return QStringLiteral("%1%2,%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(whole / 100)
      .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

int PreviewCsvExport::write(const PostingPreview& preview, QIODevice& out) {
  if (!preview.hasTables()) throw std::runtime_error("A prévia não tem os totais por conta.");
  Query& accounts = preview.accounts();
  const QList<EntryTotalsColumn>& columns = GeneratedEntryTotals::accountColumns();
  CheckedDevice checked(out);
  int rows = 0;
  {
    CsvWriter csv(checked);
    QStringList header;
    for (const EntryTotalsColumn& c : columns) header << c.caption;
    csv.writeRow(header);
    for (int row = 0; row < accounts.recordCount(); ++row) {
      accounts.moveTo(row);
      QStringList cells;
      for (const EntryTotalsColumn& c : columns) {
        const Field f = accounts.field(c.field);
        if (f.isNull()) cells << QString();
        else if (c.amount) cells << amountCell(f.asFloat());
        else if (f.value().typeId() == QMetaType::QString) cells << CsvWriter::textCell(f.asString());
        else cells << f.asString();
      }
      csv.writeRow(cells);
      ++rows;
    }
  }
  accounts.first();
  if (!checked.finish()) throw std::runtime_error(checked.failure().toStdString());
  return rows;
}

int PreviewCsvExport::write(const PostingPreview& preview, const QString& path) {
  TargetFile file(path);
  int rows = 0;
  try {
    rows = write(preview, file.device());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(TargetFile::failure(path, QString::fromUtf8(e.what())).toStdString());
  }
  file.commit();
  return rows;
}

}
