#pragma once
#include "ReportColumn.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

// The inconsistency table as the viewer, the command and the exports read it.
class FindingsTable {
  Q_DECLARE_TR_FUNCTIONS(FindingsTable)

public:
  // Every finding of the session, by date and species.
  static QStringList statementLines();
  // The viewer's grid, the CSV file and the printed report, in this order; the grid shows
  // the description cut to 250 characters.
  static QList<ReportColumn> columns();
};

}
