#include "QueryTableModel.h"

#include "Query.h"

#include <numeric>

namespace tarvo {

QueryTableModel::QueryTableModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent), query_(query), resultColumns_(true) {
  resolveFields();
}

QueryTableModel::QueryTableModel(Query& query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(&query), columns_(std::move(columns)), resultColumns_(false) {
  resolveFields();
}

bool QueryTableModel::isOpen() const { return query_ && query_->isOpen(); }

void QueryTableModel::resolveFields() {
  ticks_.clear();
  rows_ = isOpen() ? query_->recordCount() : 0;
  if (resultColumns_) {
    fieldIndex_.resize(isOpen() ? query_->fieldCount() : 0);
    std::iota(fieldIndex_.begin(), fieldIndex_.end(), 0);
    return;
  }
  fieldIndex_.assign(columns_.size(), -1);
  if (!isOpen()) return;
  for (qsizetype c = 0; c < columns_.size(); ++c) fieldIndex_[c] = query_->fieldIndex(columns_[c].field);
}

void QueryTableModel::setQuery(Query* query) {
  query_ = query;
  refresh();
}

void QueryTableModel::refresh() {
  beginResetModel();
  resolveFields();
  endResetModel();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int QueryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(fieldIndex_.size());
}

bool QueryTableModel::isTicked(int row) const {
  if (tickColumn_ < 0 || tickColumn_ >= columnCount() || row < 0 || row >= rows_) return false;
  if (!ticks_.empty() && ticks_[row] >= 0) return ticks_[row] == 1;
  const int f = fieldIndex_[tickColumn_];
  if (f < 0 || !isOpen() || row >= query_->recordCount()) return false;
  const QVariant v = query_->cellValue(row, f);
  return !v.isNull() && v.toLongLong() == 1;
}

void QueryTableModel::setTicked(int row, bool ticked) {
  if (tickColumn_ < 0 || tickColumn_ >= columnCount() || row < 0 || row >= rows_) return;
  if (ticks_.empty()) ticks_.assign(rows_, -1);
  ticks_[row] = ticked ? 1 : 0;
  const QModelIndex cell = index(row, tickColumn_);
  emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

bool QueryTableModel::isNumeric(int field) const {
  const ColumnKind kind = query_->columnKind(field);
  return kind == ColumnKind::Integer || kind == ColumnKind::Numeric || kind == ColumnKind::Float;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columnCount()) return {};
  const int row = index.row();
  if (index.column() == tickColumn_) {
    if (role == Qt::CheckStateRole) return isTicked(row) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
  }
  const int f = fieldIndex_[index.column()];
  // A query closed behind the model's back reads as empty cells until refresh().
  if (f < 0 || !isOpen() || row >= query_->recordCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return query_->cellText(row, f);
    case SortRole: return query_->cellValue(row, f);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(f) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
      if (rowColour_) return rowColour_(row);
      return {};
    default: return {};
  }
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != tickColumn_) return false;
  setTicked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  if (!resultColumns_) return columns_[section].caption;
  if (section == tickColumn_ || !isOpen() || section >= query_->fieldCount()) return QString();
  return query_->fieldName(section);
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == tickColumn_) f |= Qt::ItemIsUserCheckable;
  return f;
}

}  // namespace tarvo
