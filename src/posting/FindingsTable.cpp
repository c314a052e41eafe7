#include "FindingsTable.h"

namespace tarvo {

QStringList FindingsTable::statementLines() {
  return {QStringLiteral("select i.*,"), QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
          QStringLiteral("from tarvo_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
          QStringLiteral("i.especie")};
}

// The captions in the language of the moment: the list is built at each call.
QList<ReportColumn> FindingsTable::columns() {
  using V = ReportColumn::Value;
  return {
      {QStringLiteral("CODIGO_EMPRESA"), tr("Empresa"), 76, V::Number, {}, {}},
      {QStringLiteral("DATA"), tr("Data"), 74, V::Date, {}, {}},
      {QStringLiteral("CHAVE"), tr("Chave"), 69, V::Number, {}, {}},
      {QStringLiteral("ESPECIE"), tr("Espécie"), 126, V::Text, {}, {}},
      {QStringLiteral("DOCUMENTO"), tr("Documento"), 146, V::Text, {}, {}},
      {QStringLiteral("DESCRICAO_ERRO"), tr("Descrição"), 0, V::Text, {}, QStringLiteral("DESCRICAO")},
  };
}

}
