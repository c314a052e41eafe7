#include "PostingLists.h"

#include "CompanyCode.h"

namespace tarvo {

// Companies the user may post for, leaving out those that are a plain branch of another.
// EMPRESA is the company as the box and the headings show it: "01-Comercial Tarvo Ltda".
QStringList PostingLists::companies() {
  return {
    QStringLiteral("SELECT /*6033*/ * FROM("),
    QStringLiteral("SELECT CODIGO_EMPRESA,"),
    QStringLiteral("       RAZAO_SOCIAL,"),
    QStringLiteral("       ") + CompanyCode::sqlText(QStringLiteral("CODIGO_EMPRESA")) +
        QStringLiteral(" || '-' || RAZAO_SOCIAL EMPRESA,"),
    QStringLiteral("       CGC,"),
    QStringLiteral("       INSCRICAO_ESTADUAL"),
    QStringLiteral("  FROM TARVO_FIS.EMPRESA"),
    QStringLiteral("WHERE CODIGO_EMPRESA NOT IN ("),
    QStringLiteral("SELECT CODIGO_EMPRESA_FILIAL FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA <> "
                   "CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)"),
    QStringLiteral("ORDER BY RAZAO_SOCIAL"),
    QStringLiteral(")"),
    QStringLiteral("WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"),
  };
}

// The company's associated-company entries first, then its branches, then the two fixed
// entries. One company code, four occurrences.
QStringList PostingLists::branches() {
  return {
    QStringLiteral("SELECT /*6033*/ * FROM ("),
    QStringLiteral("SELECT (F.ID_FILIAL + 1) ID_FILIAL,"),
    QStringLiteral("       F.CODIGO_EMPRESA,"),
    QStringLiteral("       F.CODIGO_EMPRESA_FILIAL,"),
    QStringLiteral("       F.CODIGO_FILIAL,"),
    QStringLiteral("       '('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL,"),
    QStringLiteral("       0 ordenar"),
    QStringLiteral("  FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E"),
    QStringLiteral(" WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)"),
    QStringLiteral("AND (F.CODIGO_EMPRESA_FILIAL = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))"),
    QStringLiteral("AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"),
    QStringLiteral("AND COLIGADA = 1"),
    QStringLiteral("UNION ALL"),
    QStringLiteral("SELECT (F.ID_FILIAL + 1) ID_FILIAL,"),
    QStringLiteral("       F.CODIGO_EMPRESA,"),
    QStringLiteral("       F.CODIGO_EMPRESA_FILIAL,"),
    QStringLiteral("       F.CODIGO_FILIAL,"),
    QStringLiteral("       '('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL,"),
    QStringLiteral("       1 ordenar"),
    QStringLiteral("  FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E"),
    QStringLiteral(" WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)"),
    QStringLiteral("AND (F.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))"),
    QStringLiteral("AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"),
    QStringLiteral("AND COLIGADA = 0"),
    QStringLiteral("UNION ALL"),
    QStringLiteral("SELECT (1),(1),(1),(1), '<Matriz>', 1 FROM DUAL"),
    QStringLiteral("UNION ALL"),
    QStringLiteral("SELECT (0),(0),(0),(0), '<Todas>', 1 FROM DUAL"),
    QStringLiteral(")"),
    QStringLiteral("ORDER BY ordenar,RAZAO_SOCIAL"),
  };
}

// Origin 15 (cost accounting) only where the configuration turns it on.
QStringList PostingLists::origins() {
  return {
    QStringLiteral("select /*6033*/ * from("),
    QStringLiteral("select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,"),
    QStringLiteral("id_origem origem"),
    QStringLiteral("from tarvo_fis.origem"),
    QStringLiteral("where id_origem not in (0,9,15,99)"),
    QStringLiteral("union all"),
    QStringLiteral("select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,"),
    QStringLiteral("id_origem origem"),
    QStringLiteral("from tarvo_fis.origem, tarvo.config_tarvo c"),
    QStringLiteral("where id_origem in (15)"),
    QStringLiteral("AND nvl(c.utiliza_ctb_custo,0) = 1"),
    QStringLiteral("union all"),
    QStringLiteral("select '<Todas>' descricao,"),
    QStringLiteral("0 origem"),
    QStringLiteral("from dual"),
    QStringLiteral(")order by origem"),
  };
}

}
