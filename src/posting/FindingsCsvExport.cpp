#include "FindingsCsvExport.h"

#include "ShortDateFormat.h"
#include "CsvWriter.h"
#include "FindingsTable.h"
#include "Query.h"

#include <QDateTime>
#include <QSaveFile>
#include <stdexcept>

namespace tarvo {

namespace {

QString cellText(const Field& f) {
  if (f.isNull()) return {};
  const QVariant v = f.value();
  if (v.typeId() == QMetaType::QDate) return ShortDateFormat::format(v.toDate());
  if (v.typeId() == QMetaType::QDateTime) return ShortDateFormat::format(v.toDateTime());
  return f.asString();
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
  throw std::runtime_error(
      QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason).toStdString());
}

}

int FindingsCsvExport::write(Query& findings, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail(path, file.errorString());
  int rows = 0;
  try {
    CsvWriter csv(file);
    QStringList header;
    for (const FindingsColumn& c : FindingsTable::columns()) header << c.caption;
    csv.writeRow(header);
    for (int row = 0; row < findings.recordCount(); ++row) {
      findings.moveTo(row);
      QStringList cells;
      for (const FindingsColumn& c : FindingsTable::columns()) cells << cellText(findings.field(c.field));
      csv.writeRow(cells);
      ++rows;
    }
  } catch (const std::runtime_error& e) {
    file.cancelWriting();
    findings.first();
    fail(path, QString::fromUtf8(e.what()));
  }
  findings.first();
  if (!file.commit()) fail(path, file.errorString());
  return rows;
}

}
