#pragma once
#include <QString>

namespace tarvo {

class Query;

// The findings of the inconsistency table as a CSV file, every row of the query from the
// first to the last (whatever a grid shows of it): the viewer's six columns with the whole
// description, dates as dd/mm/yyyy. The file is replaced only when written completely.
// Failures raise std::runtime_error with a message in Portuguese naming the file.
class FindingsCsvExport {
public:
  // Q_Inconsistencia's columns (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO,
  // DESCRICAO_ERRO). Leaves the query's cursor on its first row. Returns the rows written.
  static int write(Query& findings, const QString& path);
};

}
