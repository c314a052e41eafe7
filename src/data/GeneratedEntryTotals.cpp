#include "GeneratedEntryTotals.h"

namespace tarvo {

namespace {

// The selection, with the generation's own rules (db/README.md).
QStringList selectionConditions() {
  return {QStringLiteral(" where (:codigo_empresa <= 0 or e.codigo_empresa = :codigo_empresa)"),
          QStringLiteral("   and (:id_filial = 0 or (:id_filial = 1 and e.id_filial is null)"),
          QStringLiteral("        or e.id_filial = :id_filial - 1)"),
          QStringLiteral("   and e.data >= :data_inicial"),
          QStringLiteral("   and e.data < :data_seguinte"),
          QStringLiteral("   and (:id_origem = 0 or e.id_origem = :id_origem)")};
}

}  // namespace

// Grouped by the account's code alone: the name comes along as its maximum, which keeps the
// grouping to one number (a sort on three columns costs several times as much on a year).
QStringList GeneratedEntryTotals::accountsStatement() {
  return QStringList{
             QStringLiteral("select e.codigo_conta_contabil, max(e.classificacao) classificacao,"),
             QStringLiteral("       max(e.descricao_conta) descricao_conta, sum(e.debito) debito,"),
             QStringLiteral("       sum(e.credito) credito, sum(e.debito) - sum(e.credito) saldo"),
             QStringLiteral("  from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{QStringLiteral(" group by e.codigo_conta_contabil"),
                     QStringLiteral(" order by max(e.classificacao), e.codigo_conta_contabil")};
}

QStringList GeneratedEntryTotals::originsStatement() {
  return QStringList{
             QStringLiteral("select t.id_origem, o.descricao, t.debito, t.credito,"),
             QStringLiteral("       t.debito - t.credito saldo, t.qtde"),
             QStringLiteral("  from (select e.id_origem, sum(e.debito) debito, sum(e.credito) credito,"),
             QStringLiteral("               count(*) qtde"),
             QStringLiteral("          from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{QStringLiteral("         group by e.id_origem) t"),
                     QStringLiteral("  left join tarvo_fis.origem o on o.id_origem = t.id_origem"),
                     QStringLiteral(" order by t.id_origem")};
}

QStringList GeneratedEntryTotals::unbalancedStatement() {
  return QStringList{
             QStringLiteral("select e.codigo_empresa, e.numero_lancamento, min(e.chave) chave,"),
             QStringLiteral("       min(e.data) data, sum(e.debito) debito, sum(e.credito) credito,"),
             QStringLiteral("       sum(e.debito) - sum(e.credito) diferenca"),
             QStringLiteral("  from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{QStringLiteral(" group by e.codigo_empresa, e.numero_lancamento"),
                     QStringLiteral("having sum(e.debito) <> sum(e.credito)"),
                     QStringLiteral(" order by min(e.data), e.codigo_empresa, e.numero_lancamento")};
}

QList<EntryTotalsColumn> GeneratedEntryTotals::accountColumns() {
  return {
      {QStringLiteral("CODIGO_CONTA_CONTABIL"), tr("Conta"), 70, false},
      {QStringLiteral("CLASSIFICACAO"), tr("Classificação"), 120, false},
      {QStringLiteral("DESCRICAO_CONTA"), tr("Descrição"), 0, false},
      {QStringLiteral("DEBITO"), tr("Débito"), 120, true},
      {QStringLiteral("CREDITO"), tr("Crédito"), 120, true},
      {QStringLiteral("SALDO"), tr("Saldo"), 120, true},
  };
}

QList<EntryTotalsColumn> GeneratedEntryTotals::originColumns() {
  return {
      {QStringLiteral("ID_ORIGEM"), tr("Origem"), 55, false},
      {QStringLiteral("DESCRICAO"), tr("Descrição"), 150, false},
      {QStringLiteral("QTDE"), tr("Partidas"), 65, false},
      {QStringLiteral("DEBITO"), tr("Débito"), 105, true},
      {QStringLiteral("CREDITO"), tr("Crédito"), 105, true},
      {QStringLiteral("SALDO"), tr("Saldo"), 0, true},
  };
}

QList<EntryTotalsColumn> GeneratedEntryTotals::unbalancedColumns() {
  return {
      {QStringLiteral("CODIGO_EMPRESA"), tr("Empresa"), 60, false},
      {QStringLiteral("NUMERO_LANCAMENTO"), tr("Lançamento"), 80, false},
      {QStringLiteral("CHAVE"), tr("Chave"), 70, false},
      {QStringLiteral("DATA"), tr("Data"), 75, false},
      {QStringLiteral("DEBITO"), tr("Débito"), 95, true},
      {QStringLiteral("CREDITO"), tr("Crédito"), 95, true},
      {QStringLiteral("DIFERENCA"), tr("Diferença"), 0, true},
  };
}

}
