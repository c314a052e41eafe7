#include "ColumnFilterProxyModel.h"

namespace tarvo {

ColumnFilterProxyModel::ColumnFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {
  // Re-sorting on every change would walk the whole result for nothing: the rows only
  // change when the query is reopened, which resets the model.
  setDynamicSortFilter(false);
}

void ColumnFilterProxyModel::setColumnFilter(int column, const QString& text) {
  if (column < 0) return;
  if (filters_.size() <= column) filters_.resize(column + 1);
  if (filters_[column] == text) return;
  filters_[column] = text;
  invalidateRowsFilter();
}

QString ColumnFilterProxyModel::columnFilter(int column) const {
  return column >= 0 && column < filters_.size() ? filters_[column] : QString();
}

bool ColumnFilterProxyModel::hasFilters() const {
  for (const QString& f : filters_)
    if (!f.isEmpty()) return true;
  return false;
}

bool ColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  for (qsizetype c = 0; c < filters_.size(); ++c) {
    if (filters_[c].isEmpty()) continue;
    const QString cell = sourceModel()->index(sourceRow, int(c), sourceParent).data().toString();
    if (!cell.contains(filters_[c], Qt::CaseInsensitive)) return false;
  }
  return true;
}

}  // namespace tarvo
