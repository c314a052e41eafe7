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

// Grouping sets read the lines once for both tables; the names are joined after the
// grouping (one lookup per account or origin, not per line), on the chart's whole key: an
// account code is a company's own. GROUPING() tells a part's rows
// from a null key (an entry line without an account or origin). The journal entries have a
// statement of their own: grouped with these, by hundreds of thousands of keys, the server
// sorts every line for all three groupings once it knows how many there are.
QStringList GeneratedEntryTotals::accountsAndOriginsStatement() {
  return QStringList{
             QStringLiteral("select t.parte, t.codigo_conta_contabil, c.classificacao,"),
             QStringLiteral("       c.descricao descricao_conta, t.id_origem, o.descricao, t.debito,"),
             QStringLiteral("       t.credito, t.debito - t.credito saldo, t.qtde"),
             QStringLiteral("  from (select case when grouping(e.codigo_conta_contabil) = 0 then 1 else 2 end parte,"),
             QStringLiteral("               e.codigo_empresa, e.codigo_conta_contabil, e.id_origem, sum(e.debito) debito,"),
             QStringLiteral("               sum(e.credito) credito, count(*) qtde"),
             QStringLiteral("          from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{
             QStringLiteral("         group by grouping sets ((e.codigo_empresa, e.codigo_conta_contabil), (e.id_origem))) t"),
             QStringLiteral("  left join tarvo_fis.conta_contabil c"),
             QStringLiteral("    on c.codigo_empresa = t.codigo_empresa and c.codigo_conta_contabil = t.codigo_conta_contabil"),
             QStringLiteral("  left join tarvo_fis.origem o on o.id_origem = t.id_origem"),
             QStringLiteral(" order by t.parte, c.classificacao, t.codigo_conta_contabil, t.codigo_empresa, t.id_origem")};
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

// An empty selection still gives its one row: sums of nothing are null, read as zero.
QStringList GeneratedEntryTotals::totalsStatement() {
  return QStringList{
             QStringLiteral("select sum(t.debito) debito, sum(t.credito) credito, sum(t.qtde) qtde,"),
             QStringLiteral("       sum(case when t.debito <> t.credito then 1 else 0 end) desbalanceados"),
             QStringLiteral("  from (select sum(e.debito) debito, sum(e.credito) credito, count(*) qtde"),
             QStringLiteral("          from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{QStringLiteral("         group by e.codigo_empresa, e.numero_lancamento) t")};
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

QList<EntryTotalsColumn> GeneratedEntryTotals::columns(Part part) {
  switch (part) {
    case Part::Account:
      return accountColumns();
    case Part::Origin:
      break;
  }
  return originColumns();
}

}
