#pragma once
#include <QTableView>

namespace tarvo {

// The plain data grid of the windows. Its "selected column" is the column of the current
// cell; the base window's Enter rule moves it on, one column at a time.
class DBGrid : public QTableView {
  Q_OBJECT
public:
  explicit DBGrid(QWidget* parent = nullptr);

  int columnCount() const;
  int selectedIndex() const;          // -1 when there is no current cell
  void setSelectedIndex(int column);  // keeps the current row (the first when none)
};

}
