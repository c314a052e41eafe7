#pragma once
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

// One column of the movement preview, as the viewer's grids, the CSV file, the printed
// report and the batch command's JSON show it, in this order.
struct EntryTotalsColumn {
  QString field;      // the result column
  QString caption;
  int gridWidth = 0;  // pixels in the viewer; 0 takes the rest of the row
  bool amount = false;  // money: two decimals, pt-BR separators where people read it
};

// The journal entries a generation wrote, totalled from our view TARVO_CTB.GENERATED_ENTRY
// (never the ERP's entries table itself) for one selection: per account, per origin, and
// the journal entries whose debits and credits differ. Each statement binds the selection
// as the generation takes it: :codigo_empresa (0 or less: every company), :id_filial (0 all,
// 1 the head office, else ID_FILIAL + 1), :id_origem (0 all), and the period as whole days
// from :data_inicial to the day before :data_seguinte (both dates).
class GeneratedEntryTotals {
  Q_DECLARE_TR_FUNCTIONS(GeneratedEntryTotals)

public:
  // DEBITO, CREDITO and SALDO (debits less credits) of each account with entries, by
  // classification.
  static QStringList accountsStatement();
  // The same per origin with its description, and QTDE, the entry lines; by origin.
  static QStringList originsStatement();
  // Journal entries whose debits and credits differ, DIFERENCA being debits less credits;
  // by date, company and number.
  static QStringList unbalancedStatement();

  // Captions in the language of the moment: the lists are built at each call.
  static QList<EntryTotalsColumn> accountColumns();
  static QList<EntryTotalsColumn> originColumns();
  static QList<EntryTotalsColumn> unbalancedColumns();
};

}
