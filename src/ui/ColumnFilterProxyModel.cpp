#include "ColumnFilterProxyModel.h"

#include <QDateTime>
#include <limits>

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

void ColumnFilterProxyModel::sort(int column, Qt::SortOrder order) {
  readSortKeys(column);
  QSortFilterProxyModel::sort(column, order);
  dropSortKeys();
}

void ColumnFilterProxyModel::readSortKeys(int column) {
  dropSortKeys();
  QAbstractItemModel* source = sourceModel();
  if (!source || column < 0 || column >= source->columnCount()) return;
  const int rows = source->rowCount();
  std::vector<QVariant> values(rows);
  bool allNumbers = true;
  for (int r = 0; r < rows; ++r) {
    values[r] = source->index(r, column).data(sortRole());
    const QVariant& v = values[r];
    const int type = v.typeId();
    if (!v.isNull() && type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong &&
        type != QMetaType::QDate && type != QMetaType::QDateTime)
      allNumbers = false;
  }
  if (allNumbers) {
    keyKind_ = KeyKind::Number;
    numberKeys_.resize(rows);
    for (int r = 0; r < rows; ++r) {
      const QVariant& v = values[r];
      if (v.isNull()) numberKeys_[r] = -std::numeric_limits<double>::infinity();
      else if (v.typeId() == QMetaType::QDate) numberKeys_[r] = double(v.toDate().toJulianDay()) * 86400000.0;
      else if (v.typeId() == QMetaType::QDateTime)
        numberKeys_[r] = double(v.toDateTime().date().toJulianDay()) * 86400000.0 +
                         v.toDateTime().time().msecsSinceStartOfDay();
      else numberKeys_[r] = v.toDouble();
    }
  } else {
    keyKind_ = KeyKind::Text;
    textKeys_.resize(rows);
    for (int r = 0; r < rows; ++r) textKeys_[r] = values[r].toString();
  }
}

void ColumnFilterProxyModel::dropSortKeys() {
  keyKind_ = KeyKind::None;
  numberKeys_ = {};
  textKeys_ = {};
}

bool ColumnFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  switch (keyKind_) {
    case KeyKind::Number: return numberKeys_[left.row()] < numberKeys_[right.row()];
    case KeyKind::Text: return textKeys_[left.row()] < textKeys_[right.row()];
    case KeyKind::None: break;
  }
  return QSortFilterProxyModel::lessThan(left, right);
}

}  // namespace tarvo
