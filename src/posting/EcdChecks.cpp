#include "EcdChecks.h"

#include "GeneratedEntryTotals.h"
#include "Query.h"

#include <cmath>
#include <iterator>

namespace tarvo {

namespace {

using Severity = EcdChecks::Severity;

struct Rule {
  const char* name;
  Severity severity;
  const char* column;
  const char* caption;
};

// In the order the JSON, the record and the preview list them.
const Rule kRules[] = {
    {"unbalanced", Severity::Error, "DESBALANCEADO", QT_TRANSLATE_NOOP("EcdChecks", "Lançamentos desbalanceados")},
    {"multiple_debits_and_credits", Severity::Warning, "PARTIDAS_MULTIPLAS",
     QT_TRANSLATE_NOOP("EcdChecks", "Lançamentos com mais de um débito e mais de um crédito")},
    {"synthetic_or_inactive_account", Severity::Error, "CONTA_INVALIDA",
     QT_TRANSLATE_NOOP("EcdChecks", "Partidas em conta sintética ou inativa")},
    {"no_referential_mapping", Severity::Error, "SEM_REFERENCIAL",
     QT_TRANSLATE_NOOP("EcdChecks", "Partidas em conta sem mapeamento referencial")},
    {"duplicate_entry_number", Severity::Error, "NUMERO_DUPLICADO",
     QT_TRANSLATE_NOOP("EcdChecks", "Número de lançamento repetido na empresa e no período")},
    {"empty_description", Severity::Error, "SEM_HISTORICO",
     QT_TRANSLATE_NOOP("EcdChecks", "Partidas com histórico vazio")},
    {"outside_period", Severity::Error, "FORA_PERIODO",
     QT_TRANSLATE_NOOP("EcdChecks", "Partidas fora do período ou em exercício encerrado")},
};

}  // namespace

// One grouping per journal entry: each flag is a conditional aggregate over its lines, so the
// lines are read once for every rule. Only analytic accounts take a referential code: a
// synthetic one is reported as such, and an account missing from the chart as unmapped. A journal entry number is used twice when its lines come from
// more than one document or more than one date.
QStringList EcdChecks::statement() {
  return QStringList{
             QStringLiteral("select t.codigo_empresa, t.numero_lancamento, t.desbalanceado, t.partidas_multiplas,"),
             QStringLiteral("       t.conta_invalida, t.sem_referencial, t.numero_duplicado, t.sem_historico,"),
             QStringLiteral("       t.fora_periodo"),
             QStringLiteral("  from (select e.codigo_empresa, e.numero_lancamento,"),
             QStringLiteral(
                 "               case when sum(e.debito) <> sum(e.credito) then 1 else 0 end desbalanceado,"),
             QStringLiteral("               case when sum(case when e.debito <> 0 then 1 else 0 end) > 1"),
             QStringLiteral("                     and sum(case when e.credito <> 0 then 1 else 0 end) > 1"),
             QStringLiteral("                    then 1 else 0 end partidas_multiplas,"),
             QStringLiteral(
                 "               max(case when k.analitica = 0 or k.ativa = 0 then 1 else 0 end) conta_invalida,"),
             QStringLiteral(
                 "               max(case when k.codigo_referencial is null and coalesce(k.analitica, 1) = 1"),
             QStringLiteral("                    then 1 else 0 end) sem_referencial,"),
             QStringLiteral("               case when count(distinct e.chave) > 1 or min(e.data) <> max(e.data)"),
             QStringLiteral("                    then 1 else 0 end numero_duplicado,"),
             QStringLiteral(
                 "               max(case when coalesce(length(trim(e.historico)), 0) = 0 then 1 else 0 end) sem_historico,"),
             QStringLiteral(
                 "               max(case when f.codigo_empresa is not null then 1 else 0 end) fora_periodo"),
             QStringLiteral("          from tarvo_ctb.generated_entry e"),
             QStringLiteral("          left join tarvo_ctb.account_kind k"),
             QStringLiteral(
                 "            on k.codigo_empresa = e.codigo_empresa and k.codigo_conta_contabil = e.codigo_conta_contabil"),
             QStringLiteral("          left join tarvo_ctb.closed_fiscal_year f"),
             QStringLiteral("            on f.codigo_empresa = e.codigo_empresa and e.data >= f.data_inicio"),
             QStringLiteral("           and e.data < f.data_seguinte")} +
         GeneratedEntryTotals::selectionConditions() +
         QStringList{
             QStringLiteral("         group by e.codigo_empresa, e.numero_lancamento) t"),
             QStringLiteral(" where t.desbalanceado + t.partidas_multiplas + t.conta_invalida + t.sem_referencial"),
             QStringLiteral("       + t.numero_duplicado + t.sem_historico + t.fora_periodo > 0"),
             QStringLiteral(" order by t.codigo_empresa, t.numero_lancamento")};
}

EcdChecks::EcdChecks(Database& db, const PostingSelection& selection) {
  for (const Rule& rule : kRules) checks_.append(Check{rule.name, rule.severity, rule.column, 0, {}});
  Query q(db);
  q.setSql(statement());
  GeneratedEntryTotals::bindSelection(q, selection);
  q.open();
  const int number = q.fieldIndex("NUMERO_LANCAMENTO");
  QList<int> flags;
  for (const Check& c : checks_) flags.append(q.fieldIndex(c.column));
  for (int row = 0; row < q.recordCount(); ++row) {
    const qint64 entry = std::llround(q.cellValue(row, number).toDouble());
    for (qsizetype i = 0; i < checks_.size(); ++i) {
      if (q.cellValue(row, flags[i]).toInt() == 0) continue;
      Check& c = checks_[i];
      if (c.entries.size() < kListedEntries) c.entries.append(entry);
      ++c.count;
    }
  }
}

qint64 EcdChecks::errors() const {
  qint64 n = 0;
  for (const Check& c : checks_)
    if (c.severity == Severity::Error) n += c.count;
  return n;
}

QString EcdChecks::errorSummary() const {
  QStringList parts;
  for (const Check& c : checks_)
    if (c.severity == Severity::Error && c.count > 0)
      parts << QStringLiteral("%1 %2").arg(QLatin1String(c.name)).arg(c.count);
  return parts.join(QStringLiteral(", "));
}

const char* EcdChecks::severityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

QString EcdChecks::caption(const char* name) {
  for (const Rule& rule : kRules)
    if (qstrcmp(rule.name, name) == 0) return tr(rule.caption);
  return QLatin1String(name);
}

QList<const char*> EcdChecks::names() {
  QList<const char*> names;
  for (const Rule& rule : kRules) names.append(rule.name);
  return names;
}

QString EcdChecks::severityCaption(Severity severity) { return severity == Severity::Error ? tr("erro") : tr("aviso"); }

QString EcdChecks::activity() { return tr("Conferindo as regras da escrituração digital (ECD)..."); }

}
