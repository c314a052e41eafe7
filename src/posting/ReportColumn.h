#pragma once
#include <QString>

namespace tarvo {

// One column of a table of the posting domain (the findings, the generated entries' totals)
// as every user shows it: the viewer's grids, the CSV files, the printed reports and the
// batch command's JSON all take their columns, in this order, from the same list.
struct ReportColumn {
  // What the value is, for those who format it.
  enum class Value {
    Text,
    Number,  // a code of the ERP's (company, account, origin): a number in JSON
    Count,   // a whole number in JSON
    Date,
    Amount,  // money: two decimals, pt-BR separators where people read it, to the cent in JSON
  };

  QString field;  // the result column: the whole value (CSV, report, JSON)
  QString caption;
  int gridWidth = 0;  // pixels in the viewer's grid; 0 takes the rest of the row
  Value value = Value::Text;
  QString jsonKey;    // the key in the command's JSON; empty where the JSON has no such table
  QString gridField;  // what the grid shows instead of `field` (a description cut short)

  bool amount() const { return value == Value::Amount; }
  QString shownField() const { return gridField.isEmpty() ? field : gridField; }
};

}
