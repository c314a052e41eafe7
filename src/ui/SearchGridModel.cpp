#include "SearchGridModel.h"

#include "Query.h"

namespace tarvo {

SearchGridModel::SearchGridModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {}

void SearchGridModel::setQuery(Query* query) {
  query_ = query;
  reload();
}

void SearchGridModel::reload() {
  beginResetModel();
  const bool open = query_ && query_->isOpen();
  rows_ = open ? query_->recordCount() : 0;
  columns_ = open ? query_->fieldCount() : 0;
  endResetModel();
}

int SearchGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int SearchGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

bool SearchGridModel::isTicked(int row) const {
  if (checkColumn_ < 0 || row < 0 || row >= rows_) return false;
  const QVariant v = query_->cellValue(row, checkColumn_);
  return !v.isNull() && v.toLongLong() == 1;
}

void SearchGridModel::setTicked(int row, bool ticked) {
  if (checkColumn_ < 0 || row < 0 || row >= rows_) return;
  query_->setLocalValue(row, checkColumn_, QVariant(qint64(ticked ? 1 : 0)));
  const QModelIndex cell = index(row, checkColumn_);
  emit dataChanged(cell, cell);
}

QVariant SearchGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_ || !query_ || !query_->isOpen())
    return {};
  const int row = index.row(), column = index.column();
  if (column == checkColumn_) {
    if (role == Qt::CheckStateRole) return isTicked(row) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  switch (role) {
    case Qt::DisplayRole: return query_->cellText(row, column);
    case Qt::ForegroundRole:
      if (foreground_) return foreground_(row);
      return {};
    default: return {};
  }
}

bool SearchGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != checkColumn_) return false;
  setTicked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags SearchGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == checkColumn_) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant SearchGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columns_) return {};
  if (section == checkColumn_) return QString();
  return query_->fieldName(section);
}

}
