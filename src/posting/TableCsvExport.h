#pragma once
#include "ReportColumn.h"

#include <QList>
#include <QString>

class QIODevice;

namespace tarvo {

class Field;
class Query;

// A table of the posting domain as a CSV file (CsvWriter: UTF-8 with a byte-order mark, ";"
// between cells): the columns' captions, then every row of the query from the first to the
// last, whatever a grid shows of it. Amounts and dates as a spreadsheet in the user's language
// reads them (UserLocale::csvAmount, csvDate: "1234,50" and dd/mm/yyyy in Portuguese); a
// text cell that a spreadsheet would take for a formula is neutralised (CsvWriter::textCell);
// other numbers as they are. On every path, failures included, the query's cursor is back on
// its first row. Failures raise std::runtime_error with a message in Portuguese.
class TableCsvExport {
public:
  // Written beside its target and renamed into place when complete (TargetFile): a target
  // that is not a regular file is refused before anything is written. Returns the rows.
  static int write(Query& rows, const QList<ReportColumn>& columns, const QString& path);
  // The same rows on an open device; a failed write throws with the device's reason.
  static int write(Query& rows, const QList<ReportColumn>& columns, QIODevice& out);

  static QString cell(const Field& value, const ReportColumn& column);
  static QString amountCell(double amount);
};

}
