#pragma once
#include <QString>

class QIODevice;

namespace tarvo {

class Query;

// The findings of the inconsistency table as a CSV file (TableCsvExport): the viewer's six
// columns (FindingsTable::columns()) with the whole description, every row of the query.
class FindingsCsvExport {
public:
  // Q_Inconsistencia's columns (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO,
  // DESCRICAO_ERRO). Returns the rows written.
  static int write(Query& findings, const QString& path);
  // The same rows on an open device; a failed write throws with the device's reason.
  static int write(Query& findings, QIODevice& out);
};

}
