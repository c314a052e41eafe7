#include "DBGrid.h"

namespace tarvo {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

int DBGrid::columnCount() const { return model() ? model()->columnCount(rootIndex()) : 0; }

int DBGrid::selectedIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() : -1;
}

void DBGrid::setSelectedIndex(int column) {
  if (!model() || column < 0 || column >= columnCount()) return;
  const int row = currentIndex().isValid() ? currentIndex().row() : 0;
  if (row >= model()->rowCount(rootIndex())) return;
  setCurrentIndex(model()->index(row, column, rootIndex()));
}

}
