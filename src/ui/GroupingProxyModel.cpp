#include "GroupingProxyModel.h"

#include "UserLocale.h"

#include <QHash>
#include <algorithm>

namespace tarvo {

namespace {

// Nulls first, then by value; values of different types by their text.
bool valueLess(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && !b.isNull();
  const QPartialOrdering order = QVariant::compare(a, b);
  if (order == QPartialOrdering::Unordered) return a.toString() < b.toString();
  return order == QPartialOrdering::Less;
}

// Children carry their group's number plus one; group rows and ungrouped rows carry 0.
constexpr quintptr kTopLevel = 0;

}  // namespace

GroupingProxyModel::GroupingProxyModel(int sortRole, QObject* parent)
    : QAbstractItemModel(parent), sortRole_(sortRole) {}

void GroupingProxyModel::setSourceModel(QAbstractItemModel* source) {
  beginResetModel();
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  source_ = source;
  if (source_) {
    const auto again = [this] { rebuild(); };
    connections_.push_back(connect(source_, &QAbstractItemModel::modelReset, this, again));
    connections_.push_back(connect(source_, &QAbstractItemModel::layoutChanged, this, again));
    connections_.push_back(connect(source_, &QAbstractItemModel::rowsInserted, this, again));
    connections_.push_back(connect(source_, &QAbstractItemModel::rowsRemoved, this, again));
    connections_.push_back(connect(source_, &QAbstractItemModel::rowsMoved, this, again));
    connections_.push_back(connect(source_, &QAbstractItemModel::dataChanged, this, again));
  }
  buildGroups();
  endResetModel();
}

void GroupingProxyModel::setGroupColumn(int column) {
  if (column == groupColumn_) return;
  beginResetModel();
  groupColumn_ = column;
  buildGroups();
  endResetModel();
}

void GroupingProxyModel::rebuild() {
  beginResetModel();
  buildGroups();
  endResetModel();
}

void GroupingProxyModel::buildGroups() {
  groups_.clear();
  if (!grouped()) return;
  const QString title = source_->headerData(groupColumn_, Qt::Horizontal).toString();
  QHash<QString, int> groupOf;
  std::vector<QVariant> keys;
  const int rows = source_->rowCount();
  for (int r = 0; r < rows; ++r) {
    const QModelIndex cell = source_->index(r, groupColumn_);
    const QString text = cell.data(Qt::DisplayRole).toString();
    auto it = groupOf.constFind(text);
    if (it == groupOf.cend()) {
      it = groupOf.insert(text, int(groups_.size()));
      groups_.push_back({title + QStringLiteral(": ") + text, {}});
      keys.push_back(cell.data(sortRole_));
    }
    groups_[*it].rows.push_back(r);
  }
  std::vector<int> order(groups_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return valueLess(keys[a], keys[b]); });
  std::vector<Group> sorted;
  sorted.reserve(groups_.size());
  for (int i : order) {
    Group g = std::move(groups_[i]);
    g.caption += QStringLiteral(" (%1)").arg(UserLocale::count(qint64(g.rows.size())));
    sorted.push_back(std::move(g));
  }
  groups_ = std::move(sorted);
}

bool GroupingProxyModel::isGroupRow(const QModelIndex& index) const {
  return grouped() && index.isValid() && index.internalId() == kTopLevel;
}

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex& index) const {
  if (!index.isValid() || !source_) return {};
  if (!grouped()) return source_->index(index.row(), index.column());
  if (index.internalId() == kTopLevel) return {};
  const Group& g = groups_[index.internalId() - 1];
  return source_->index(g.rows[index.row()], index.column());
}

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent)) return {};
  if (!parent.isValid()) return createIndex(row, column, kTopLevel);
  return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GroupingProxyModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kTopLevel) return {};
  return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int GroupingProxyModel::rowCount(const QModelIndex& parent) const {
  if (!source_) return 0;
  if (!grouped()) return parent.isValid() ? 0 : source_->rowCount();
  if (!parent.isValid()) return int(groups_.size());
  if (parent.internalId() != kTopLevel || parent.column() != 0) return 0;
  return int(groups_[parent.row()].rows.size());
}

int GroupingProxyModel::columnCount(const QModelIndex&) const { return source_ ? source_->columnCount() : 0; }

bool GroupingProxyModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant GroupingProxyModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !source_) return {};
  if (isGroupRow(index)) {
    if (role == Qt::DisplayRole) return groups_[index.row()].caption;
    return {};
  }
  return mapToSource(index).data(role);
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return source_ ? source_->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (isGroupRow(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return mapToSource(index).flags();
}

}  // namespace tarvo
