#pragma once
#include "PostingSelection.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarvo {

class Database;
class Query;

// The digital bookkeeping's (SPED ECD) rules, checked on the journal entries a generation
// wrote for a selection, read through our views (TARVO_CTB.GENERATED_ENTRY, ACCOUNT_KIND,
// CLOSED_FISCAL_YEAR) in one pass: one grouping per journal entry with a flag per rule, only
// the entries that break one returned, with the figures the preview's table of unbalanced
// entries shows. Like the preview, it reads what the connection sees at that moment: inside
// the simulation before its rollback, inside a guarded posting before its commit. Database
// errors are not caught.
class EcdChecks {
  Q_DECLARE_TR_FUNCTIONS(EcdChecks)

public:
  enum class Severity { Error, Warning };

  struct Check {
    const char* name;  // stable: the JSON's and the record's
    Severity severity;
    const char* column;     // its flag in statement()
    qint64 count = 0;       // journal entries that break it
    QList<qint64> entries;  // their numbers, the first kListedEntries in entry order
  };
  static constexpr int kListedEntries = 100;

  // Whether the statement looks each line's account up. Skip it only when the caller has read
  // that no account of the selection's lines is synthetic, inactive or unmapped (the preview's
  // totals per account tell it): both account checks are then zero.
  enum class Accounts { LookUp, KnownValid };

  EcdChecks(Database& db, const PostingSelection& selection, Accounts accounts = Accounts::LookUp);
  ~EcdChecks();
  EcdChecks(const EcdChecks&) = delete;
  EcdChecks& operator=(const EcdChecks&) = delete;

  const QList<Check>& checks() const { return checks_; }
  // Journal entries found by an error-severity check, an entry once per check.
  qint64 errors() const;
  // "name count" of each error-severity check that found something, for the run record.
  QString errorSummary() const;

  static const char* severityName(Severity severity);
  // The check's caption as the preview shows it, in the language of the moment.
  static QString caption(const Check& check) { return caption(check.name); }
  static QString caption(const char* name);
  // Every check's name, in the order checks() lists them.
  static QList<const char*> names();
  static QString severityCaption(Severity severity);
  // What the progress window says while they are read.
  static QString activity();

  // The journal entries whose debits and credits differ, with the columns
  // GeneratedEntryTotals::unbalancedColumns() names, by date, company and number: a copy of
  // the rows read, on its own query.
  std::unique_ptr<Query> unbalanced(Database& db) const;

  // CODIGO_EMPRESA, NUMERO_LANCAMENTO, one 0/1 flag per check (Check::column) and the columns
  // of unbalanced().
  static QStringList statement(Accounts accounts = Accounts::LookUp);

private:
  QList<Check> checks_;
  std::unique_ptr<Query> rows_;  // the entries that break a rule, as read
};

}
