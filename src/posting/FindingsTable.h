#pragma once
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

// One column of the findings, as the viewer's grid, the CSV file and the printed report
// show it, in this order.
struct FindingsColumn {
  QString field;      // the whole value (CSV, report)
  QString caption;
  int gridWidth = 0;  // pixels in the viewer; 0 takes the rest of the row
  QString gridField;  // what the grid shows (the description cut to 250 characters)
};

// The inconsistency table as the viewer, the command and the exports read it.
class FindingsTable {
  Q_DECLARE_TR_FUNCTIONS(FindingsTable)

public:
  // Every finding of the session, by date and species.
  static QStringList statementLines();
  static QList<FindingsColumn> columns();
};

}
