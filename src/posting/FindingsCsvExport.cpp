#include "FindingsCsvExport.h"

#include "FindingsTable.h"
#include "TableCsvExport.h"

namespace tarvo {

int FindingsCsvExport::write(Query& findings, QIODevice& out) {
  return TableCsvExport::write(findings, FindingsTable::columns(), out);
}

int FindingsCsvExport::write(Query& findings, const QString& path) {
  return TableCsvExport::write(findings, FindingsTable::columns(), path);
}

}
