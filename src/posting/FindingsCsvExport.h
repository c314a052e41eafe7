#pragma once
#include <QString>

class QIODevice;

namespace tarvo {

class Query;

// The findings of the inconsistency table as a CSV file, every row of the query from the
// first to the last (whatever a grid shows of it): the viewer's six columns with the whole
// description, dates as dd/mm/yyyy. A text cell that a spreadsheet would take for a formula
// is neutralised (CsvWriter::textCell); numbers and dates are written as they are.
// Failures raise std::runtime_error with a message in Portuguese naming the file.
class FindingsCsvExport {
public:
  // Q_Inconsistencia's columns (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO,
  // DESCRICAO_ERRO). Leaves the query's cursor on its first row. Returns the rows written.
  // The file is written beside its target and renamed into place when complete
  // (TargetFile): a target that is not a regular file is refused before anything is written.
  static int write(Query& findings, const QString& path);
  // The same rows on an open device; a failed write throws with the device's reason.
  static int write(Query& findings, QIODevice& out);
};

}
