#include "FindingsCsvExport.h"

#include "CheckedDevice.h"
#include "CsvWriter.h"
#include "FindingsTable.h"
#include "Query.h"
#include "ShortDateFormat.h"
#include "TargetFile.h"

#include <QDateTime>
#include <stdexcept>

namespace tarvo {

namespace {

QString cellText(const Field& f) {
  if (f.isNull()) return {};
  const QVariant v = f.value();
  if (v.typeId() == QMetaType::QDate) return ShortDateFormat::format(v.toDate());
  if (v.typeId() == QMetaType::QDateTime) return ShortDateFormat::format(v.toDateTime());
  if (v.typeId() == QMetaType::QString) return CsvWriter::textCell(f.asString());
  return f.asString();
}

}

int FindingsCsvExport::write(Query& findings, QIODevice& out) {
  int rows = 0;
  // A device may take part of a row and say nothing: CheckedDevice asks for the rest.
  CheckedDevice checked(out);
  try {
    CsvWriter csv(checked);
    const QList<FindingsColumn> columns = FindingsTable::columns();
    QStringList header;
    for (const FindingsColumn& c : columns) header << c.caption;
    csv.writeRow(header);
    for (int row = 0; row < findings.recordCount(); ++row) {
      findings.moveTo(row);
      QStringList cells;
      for (const FindingsColumn& c : columns) cells << cellText(findings.field(c.field));
      csv.writeRow(cells);
      ++rows;
    }
  } catch (...) {
    findings.first();
    throw;
  }
  findings.first();
  if (!checked.finish()) throw std::runtime_error(checked.failure().toStdString());
  return rows;
}

int FindingsCsvExport::write(Query& findings, const QString& path) {
  TargetFile file(path);
  int rows = 0;
  try {
    rows = write(findings, file.device());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(TargetFile::failure(path, QString::fromUtf8(e.what())).toStdString());
  }
  file.commit();
  return rows;
}

}
