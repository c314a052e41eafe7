#include "QueryTableModel.h"

#include "Query.h"

namespace tarvo {

QueryTableModel::QueryTableModel(const Query& query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)) {
  resolveFields();
}

void QueryTableModel::resolveFields() {
  fieldIndex_.assign(columns_.size(), -1);
  rows_ = query_.isOpen() ? query_.recordCount() : 0;
  if (!query_.isOpen()) return;
  for (qsizetype c = 0; c < columns_.size(); ++c)
    fieldIndex_[c] = query_.fieldIndex(columns_[c].field);
}

void QueryTableModel::refresh() {
  beginResetModel();
  resolveFields();
  endResetModel();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

bool QueryTableModel::isNumeric(int column) const {
  const int f = fieldIndex_[column];
  if (f < 0) return false;
  const ColumnKind kind = query_.columnKind(f);
  return kind == ColumnKind::Integer || kind == ColumnKind::Numeric || kind == ColumnKind::Float;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= int(fieldIndex_.size()))
    return {};
  const int f = fieldIndex_[index.column()];
  // A query closed behind the model's back reads as empty cells until refresh().
  if (f < 0 || !query_.isOpen() || index.row() >= query_.recordCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return query_.cellText(index.row(), f);
    case SortRole: return query_.cellValue(index.row(), f);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
  }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  if (role == Qt::DisplayRole) return columns_[section].caption;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace tarvo
