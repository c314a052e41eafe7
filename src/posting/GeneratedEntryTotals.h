#pragma once
#include "PostingSelection.h"
#include "ReportColumn.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

class Query;

// The journal entries a generation wrote, totalled from our view TARVO_CTB.GENERATED_ENTRY
// (never the ERP's entries table itself) for one selection: per account, per origin, and
// the grand totals (the journal entries whose debits and credits differ come with the
// bookkeeping checks, EcdChecks). Each statement binds the selection
// as the generation takes it: :codigo_empresa (0 or less: every company), :id_filial (0 all,
// 1 the head office, else ID_FILIAL + 1), :id_origem (0 all), and the period as whole days
// from :data_inicial to the day before :data_seguinte (both dates).
class GeneratedEntryTotals {
  Q_DECLARE_TR_FUNCTIONS(GeneratedEntryTotals)

public:
  // The value of column PARTE on each row of accountsAndOriginsStatement().
  enum class Part { Account = 1, Origin = 2 };

  // The totals per account and per origin in one pass over the view, the rows of each part
  // together and in its order: accounts by classification (classification and name from
  // the chart), then origins by number (with the description). DEBITO, CREDITO, SALDO
  // (debits less credits) and QTDE (entry lines) on every row; each part's columns are
  // those its list names. CONTA_INVALIDA_ECD is 1 on an account row whose account breaks a
  // bookkeeping check (EcdChecks: synthetic, inactive, unmapped or not in the chart).
  static QStringList accountsAndOriginsStatement();
  static QString partColumn() { return QStringLiteral("PARTE"); }
  // The grand totals alone, one row: DEBITO, CREDITO, QTDE (entry lines), LANCAMENTOS (journal
  // entries) and DESBALANCEADOS (the journal entries whose debits and credits differ): one
  // grouping per journal entry, no tables.
  static QStringList totalsStatement();

  // The columns of the movement preview as the viewer's grids, the CSV file, the printed
  // report and the batch command's JSON show them. Captions in the language of the moment:
  // the lists are built at each call.
  static QList<ReportColumn> accountColumns();
  static QList<ReportColumn> originColumns();
  static QList<ReportColumn> unbalancedColumns();
  static QList<ReportColumn> columns(Part part);  // accountColumns() or originColumns()

  // The conditions on the view's lines (alias e) every statement over it shares, and their
  // values bound from a selection.
  static QStringList selectionConditions();
  static void bindSelection(Query& q, const PostingSelection& selection);
};

}
