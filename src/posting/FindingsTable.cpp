#include "FindingsTable.h"

namespace tarvo {

QStringList FindingsTable::statementLines() {
  return {QStringLiteral("select i.*,"), QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
          QStringLiteral("from tarvo_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
          QStringLiteral("i.especie")};
}

// The captions in the language of the moment: the list is built at each call.
QList<FindingsColumn> FindingsTable::columns() {
  return {
      {QStringLiteral("CODIGO_EMPRESA"), tr("Empresa"), 76, QStringLiteral("CODIGO_EMPRESA")},
      {QStringLiteral("DATA"), tr("Data"), 74, QStringLiteral("DATA")},
      {QStringLiteral("CHAVE"), tr("Chave"), 69, QStringLiteral("CHAVE")},
      {QStringLiteral("ESPECIE"), tr("Espécie"), 126, QStringLiteral("ESPECIE")},
      {QStringLiteral("DOCUMENTO"), tr("Documento"), 146, QStringLiteral("DOCUMENTO")},
      {QStringLiteral("DESCRICAO_ERRO"), tr("Descrição"), 0, QStringLiteral("DESCRICAO")},
  };
}

}
