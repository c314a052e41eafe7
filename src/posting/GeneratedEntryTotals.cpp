#include "GeneratedEntryTotals.h"

#include "Query.h"

namespace tarvo {

// The selection, with the generation's own rules (db/README.md).
QStringList GeneratedEntryTotals::selectionConditions() {
  return {QStringLiteral(" where (:codigo_empresa <= 0 or e.codigo_empresa = :codigo_empresa)"),
          QStringLiteral("   and (:id_filial = 0 or (:id_filial = 1 and e.id_filial is null)"),
          QStringLiteral("        or e.id_filial = :id_filial - 1)"),
          QStringLiteral("   and e.data >= :data_inicial"),
          QStringLiteral("   and e.data < :data_seguinte"),
          QStringLiteral("   and (:id_origem = 0 or e.id_origem = :id_origem)")};
}

void GeneratedEntryTotals::bindSelection(Query& q, const PostingSelection& s) {
  q.setFloat(QStringLiteral("codigo_empresa"), s.companyCode);
  q.setFloat(QStringLiteral("id_filial"), s.branchKey);
  q.setFloat(QStringLiteral("id_origem"), s.origin);
  // Whole days, as the generation takes them: up to the start of the day after the end.
  q.setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q.setDate(QStringLiteral("data_seguinte"), s.endDate ? s.endDate->addDays(1) : QDate());
}

// Grouping sets read the lines once for both tables; the names are joined after the
// grouping (one lookup per account or origin, not per line), on the chart's whole key: an
// account code is a company's own. GROUPING() tells a part's rows
// from a null key (an entry line without an account or origin). The journal entries have a
// statement of their own: grouped with these, by hundreds of thousands of keys, the server
// sorts every line for all three groupings once it knows how many there are.
//
// Each account's kind is read with it (one lookup per account), so that the bookkeeping checks
// need not look up every line's account when none breaks a rule.
QStringList GeneratedEntryTotals::accountsAndOriginsStatement() {
  return QStringList{
             QStringLiteral("select t.parte, t.codigo_conta_contabil, c.classificacao,"),
             QStringLiteral("       c.descricao descricao_conta, t.id_origem, o.descricao, t.debito,"),
             QStringLiteral("       t.credito, t.debito - t.credito saldo, t.qtde,"),
             QStringLiteral("       case when t.parte = 1 and (k.codigo_conta_contabil is null or k.analitica = 0"),
             QStringLiteral("                                  or k.ativa = 0 or k.codigo_referencial is null)"),
             QStringLiteral("            then 1 else 0 end conta_invalida_ecd"),
             QStringLiteral("  from (select case when grouping(e.codigo_conta_contabil) = 0 then 1 else 2 end parte,"),
             QStringLiteral(
                 "               e.codigo_empresa, e.codigo_conta_contabil, e.id_origem, sum(e.debito) debito,"),
             QStringLiteral("               sum(e.credito) credito, count(*) qtde"),
             QStringLiteral("          from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{
             QStringLiteral(
                 "         group by grouping sets ((e.codigo_empresa, e.codigo_conta_contabil), (e.id_origem))) t"),
             QStringLiteral("  left join tarvo_fis.conta_contabil c"),
             QStringLiteral(
                 "    on c.codigo_empresa = t.codigo_empresa and c.codigo_conta_contabil = t.codigo_conta_contabil"),
             QStringLiteral("  left join tarvo_fis.origem o on o.id_origem = t.id_origem"),
             QStringLiteral("  left join tarvo_ctb.account_kind k"),
             QStringLiteral(
                 "    on k.codigo_empresa = t.codigo_empresa and k.codigo_conta_contabil = t.codigo_conta_contabil"),
             QStringLiteral(
                 " order by t.parte, c.classificacao, t.codigo_conta_contabil, t.codigo_empresa, t.id_origem")};
}

// An empty selection still gives its one row: sums of nothing are null, read as zero. The
// inner rows are the journal entries: counting them costs nothing more.
QStringList GeneratedEntryTotals::totalsStatement() {
  return QStringList{QStringLiteral("select sum(t.debito) debito, sum(t.credito) credito, sum(t.qtde) qtde,"),
                     QStringLiteral("       count(*) lancamentos,"),
                     QStringLiteral("       sum(case when t.debito <> t.credito then 1 else 0 end) desbalanceados"),
                     QStringLiteral("  from (select sum(e.debito) debito, sum(e.credito) credito, count(*) qtde"),
                     QStringLiteral("          from tarvo_ctb.generated_entry e")} +
         selectionConditions() +
         QStringList{QStringLiteral("         group by e.codigo_empresa, e.numero_lancamento) t")};
}

QList<ReportColumn> GeneratedEntryTotals::accountColumns() {
  using V = ReportColumn::Value;
  return {
      {QStringLiteral("CODIGO_CONTA_CONTABIL"), tr("Conta"), 70, V::Number, QStringLiteral("account"), {}},
      {QStringLiteral("CLASSIFICACAO"), tr("Classificação"), 120, V::Text, QStringLiteral("classification"), {}},
      {QStringLiteral("DESCRICAO_CONTA"), tr("Descrição"), 0, V::Text, QStringLiteral("name"), {}},
      {QStringLiteral("DEBITO"), tr("Débito"), 120, V::Amount, QStringLiteral("debit"), {}},
      {QStringLiteral("CREDITO"), tr("Crédito"), 120, V::Amount, QStringLiteral("credit"), {}},
      {QStringLiteral("SALDO"), tr("Saldo"), 120, V::Amount, QStringLiteral("net"), {}},
  };
}

QList<ReportColumn> GeneratedEntryTotals::originColumns() {
  using V = ReportColumn::Value;
  return {
      {QStringLiteral("ID_ORIGEM"), tr("Origem"), 55, V::Number, QStringLiteral("origin"), {}},
      {QStringLiteral("DESCRICAO"), tr("Descrição"), 150, V::Text, QStringLiteral("name"), {}},
      {QStringLiteral("QTDE"), tr("Partidas"), 65, V::Count, QStringLiteral("lines"), {}},
      {QStringLiteral("DEBITO"), tr("Débito"), 105, V::Amount, QStringLiteral("debit"), {}},
      {QStringLiteral("CREDITO"), tr("Crédito"), 105, V::Amount, QStringLiteral("credit"), {}},
      {QStringLiteral("SALDO"), tr("Saldo"), 0, V::Amount, QStringLiteral("net"), {}},
  };
}

// Not in the command's JSON: it says how many there are.
QList<ReportColumn> GeneratedEntryTotals::unbalancedColumns() {
  using V = ReportColumn::Value;
  return {
      {QStringLiteral("CODIGO_EMPRESA"), tr("Empresa"), 60, V::Number, {}, {}},
      {QStringLiteral("NUMERO_LANCAMENTO"), tr("Lançamento"), 80, V::Number, {}, {}},
      {QStringLiteral("CHAVE"), tr("Chave"), 70, V::Number, {}, {}},
      {QStringLiteral("DATA"), tr("Data"), 75, V::Date, {}, {}},
      {QStringLiteral("DEBITO"), tr("Débito"), 95, V::Amount, {}, {}},
      {QStringLiteral("CREDITO"), tr("Crédito"), 95, V::Amount, {}, {}},
      {QStringLiteral("DIFERENCA"), tr("Diferença"), 0, V::Amount, {}, {}},
  };
}

QList<ReportColumn> GeneratedEntryTotals::columns(Part part) {
  switch (part) {
    case Part::Account: return accountColumns();
    case Part::Origin: break;
  }
  return originColumns();
}

}
