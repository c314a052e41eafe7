#include "EcdChecks.h"

#include "GeneratedEntryTotals.h"
#include "Query.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <vector>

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

namespace {

// Without the lookups the flags are constants of the entry, not aggregates over its lines.
QString accountFlags(EcdChecks::Accounts accounts) {
  return accounts == EcdChecks::Accounts::KnownValid
             ? QStringLiteral("               0 conta_invalida, 0 sem_referencial,")
             : QStringLiteral("               max(l.conta_invalida) conta_invalida, max(l.sem_referencial) sem_referencial,");
}

QStringList accountLookups(EcdChecks::Accounts accounts) {
  if (accounts == EcdChecks::Accounts::KnownValid) return {};
  return {QStringLiteral("                       case when (e.codigo_empresa, e.codigo_conta_contabil) in"),
          QStringLiteral("                                 (select k.codigo_empresa, k.codigo_conta_contabil"),
          QStringLiteral("                                    from tarvo_ctb.account_kind k"),
          QStringLiteral("                                   where (:codigo_empresa <= 0 or k.codigo_empresa = :codigo_empresa)"),
          QStringLiteral("                                     and (k.analitica = 0 or k.ativa = 0))"),
          QStringLiteral("                            then 1 else 0 end conta_invalida,"),
          QStringLiteral("                       case when (e.codigo_empresa, e.codigo_conta_contabil) in"),
          QStringLiteral("                                 (select k.codigo_empresa, k.codigo_conta_contabil"),
          QStringLiteral("                                    from tarvo_ctb.account_kind k"),
          QStringLiteral("                                   where (:codigo_empresa <= 0 or k.codigo_empresa = :codigo_empresa)"),
          QStringLiteral("                                     and (k.analitica = 0 or k.codigo_referencial is not null))"),
          QStringLiteral("                            then 0 else 1 end sem_referencial,")};
}

}  // namespace

// One grouping per journal entry over one flag per line: each check is an aggregate over its
// lines, so the lines are read once for every rule. The chart is never joined line by line:
// each line's account is looked up in the set of the selection's accounts that break a rule,
// which the server reads once and hashes, so the plan stays when the server guesses the
// generated lines wrongly (inside the simulation it has no statistics for them). Only analytic
// accounts take a referential code: a synthetic one is reported as such, and an account
// missing from the chart as unmapped. A closed fiscal year is looked for line by line only
// when one overlaps the period. A journal entry number is used twice when its lines come from
// more than one document or more than one date.
QStringList EcdChecks::statement(Accounts accounts) {
  return QStringList{
             QStringLiteral("select t.codigo_empresa, t.numero_lancamento, t.chave, t.data, t.debito, t.credito,"),
             QStringLiteral("       t.debito - t.credito diferenca, t.desbalanceado, t.partidas_multiplas,"),
             QStringLiteral("       t.conta_invalida, t.sem_referencial, t.numero_duplicado, t.sem_historico,"),
             QStringLiteral("       t.fora_periodo"),
             QStringLiteral("  from (select l.codigo_empresa, l.numero_lancamento, min(l.chave) chave, min(l.data) data,"),
             QStringLiteral("               sum(l.debito) debito, sum(l.credito) credito,"),
             QStringLiteral("               case when sum(l.debito) <> sum(l.credito) then 1 else 0 end desbalanceado,"),
             QStringLiteral("               case when count(nullif(l.debito, 0)) > 1 and count(nullif(l.credito, 0)) > 1"),
             QStringLiteral("                    then 1 else 0 end partidas_multiplas,"),
             accountFlags(accounts),
             QStringLiteral("               case when min(l.chave) <> max(l.chave) or min(l.data) <> max(l.data)"),
             QStringLiteral("                    then 1 else 0 end numero_duplicado,"),
             QStringLiteral("               max(l.sem_historico) sem_historico, max(l.fora_periodo) fora_periodo"),
             QStringLiteral("          from (select e.codigo_empresa, e.numero_lancamento, e.chave, e.data, e.debito,"),
             QStringLiteral("                       e.credito,")} +
         accountLookups(accounts) +
         QStringList{
             QStringLiteral(
                 "                       case when coalesce(length(trim(e.historico)), 0) = 0 then 1 else 0 end sem_historico,"),
             QStringLiteral("                       case when (select count(*) from tarvo_ctb.closed_fiscal_year f"),
             QStringLiteral("                                   where (:codigo_empresa <= 0 or f.codigo_empresa = :codigo_empresa)"),
             QStringLiteral("                                     and f.data_inicio < :data_seguinte"),
             QStringLiteral("                                     and f.data_seguinte > :data_inicial) = 0 then 0"),
             QStringLiteral("                            when exists (select 1 from tarvo_ctb.closed_fiscal_year f"),
             QStringLiteral("                                          where f.codigo_empresa = e.codigo_empresa"),
             QStringLiteral("                                            and e.data >= f.data_inicio"),
             QStringLiteral("                                            and e.data < f.data_seguinte) then 1"),
             QStringLiteral("                            else 0 end fora_periodo"),
             QStringLiteral("                  from tarvo_ctb.generated_entry e")} +
         GeneratedEntryTotals::selectionConditions() +
         QStringList{
             QStringLiteral("               ) l"),
             QStringLiteral("         group by l.codigo_empresa, l.numero_lancamento) t"),
             QStringLiteral(" where t.desbalanceado + t.partidas_multiplas + t.conta_invalida + t.sem_referencial"),
             QStringLiteral("       + t.numero_duplicado + t.sem_historico + t.fora_periodo > 0"),
             QStringLiteral(" order by t.codigo_empresa, t.numero_lancamento")};
}

EcdChecks::EcdChecks(Database& db, const PostingSelection& selection, Accounts accounts)
    : rows_(std::make_unique<Query>(db)) {
  for (const Rule& rule : kRules) checks_.append(Check{rule.name, rule.severity, rule.column, 0, {}});
  Query& q = *rows_;
  q.setSql(statement(accounts));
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

EcdChecks::~EcdChecks() = default;

std::unique_ptr<Query> EcdChecks::unbalanced(Database& db) const {
  const Query& q = *rows_;
  const int flag = q.fieldIndex("DESBALANCEADO"), date = q.fieldIndex("DATA"), company = q.fieldIndex("CODIGO_EMPRESA"),
            number = q.fieldIndex("NUMERO_LANCAMENTO");
  struct Key {
    QDateTime date;
    double company, number;
    int row;
  };
  std::vector<Key> keys;
  for (int row = 0; row < q.recordCount(); ++row)
    if (q.cellValue(row, flag).toInt() != 0)
      keys.push_back({q.cellValue(row, date).toDateTime(), q.cellValue(row, company).toDouble(),
                      q.cellValue(row, number).toDouble(), row});
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return std::tie(a.date, a.company, a.number) < std::tie(b.date, b.company, b.number);
  });
  std::vector<int> rows, columns;
  for (const Key& k : keys) rows.push_back(k.row);
  for (const ReportColumn& c : GeneratedEntryTotals::unbalancedColumns()) {
    const int at = q.fieldIndex(c.field);
    if (at < 0) throw std::logic_error("bookkeeping column missing: " + c.field.toStdString());
    columns.push_back(at);
  }
  auto copy = std::make_unique<Query>(db);
  copy->openCopy(q, rows, columns);
  return copy;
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
