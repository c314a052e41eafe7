#include "FindingsTable.h"

namespace tarvo {

QStringList FindingsTable::statementLines() {
  return {QStringLiteral("select i.*,"), QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
          QStringLiteral("from tarvo_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
          QStringLiteral("i.especie")};
}

const QList<FindingsColumn>& FindingsTable::columns() {
  static const QList<FindingsColumn> kColumns = {
      {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 76, QStringLiteral("CODIGO_EMPRESA")},
      {QStringLiteral("DATA"), QStringLiteral("Data"), 74, QStringLiteral("DATA")},
      {QStringLiteral("CHAVE"), QStringLiteral("Chave"), 69, QStringLiteral("CHAVE")},
      {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 126, QStringLiteral("ESPECIE")},
      {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 146, QStringLiteral("DOCUMENTO")},
      {QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("Descrição"), 0, QStringLiteral("DESCRICAO")},
  };
  return kColumns;
}

}
