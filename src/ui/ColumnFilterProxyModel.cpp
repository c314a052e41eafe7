#include "ColumnFilterProxyModel.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <numeric>

namespace tarvo {

namespace {

// The sort values of one column, a value a source row: numbers where every value is one
// (dates as their milliseconds, nulls as -infinity), else texts.
struct SortKeys {
  std::vector<double> numbers;
  std::vector<QString> texts;

  bool less(int leftRow, int rightRow) const {
    if (!numbers.empty()) return numbers[size_t(leftRow)] < numbers[size_t(rightRow)];
    return texts[size_t(leftRow)] < texts[size_t(rightRow)];
  }
};

SortKeys readSortKeys(const QAbstractItemModel& source, int column, int role) {
  const int rows = source.rowCount();
  std::vector<QVariant> values(static_cast<size_t>(rows));
  bool allNumbers = true;
  for (int r = 0; r < rows; ++r) {
    QVariant& v = values[size_t(r)];
    v = source.index(r, column).data(role);
    const int type = v.typeId();
    if (!v.isNull() && type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong &&
        type != QMetaType::QDate && type != QMetaType::QDateTime)
      allNumbers = false;
  }
  SortKeys keys;
  if (allNumbers) {
    keys.numbers.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
      const QVariant& v = values[size_t(r)];
      double& key = keys.numbers[size_t(r)];
      if (v.isNull())
        key = -std::numeric_limits<double>::infinity();
      else if (v.typeId() == QMetaType::QDate)
        key = double(v.toDate().toJulianDay()) * 86400000.0;
      else if (v.typeId() == QMetaType::QDateTime)
        key = double(v.toDateTime().date().toJulianDay()) * 86400000.0 + v.toDateTime().time().msecsSinceStartOfDay();
      else
        key = v.toDouble();
    }
  } else {
    keys.texts.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) keys.texts[size_t(r)] = values[size_t(r)].toString();
  }
  return keys;
}

}  // namespace

ColumnFilterProxyModel::ColumnFilterProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

void ColumnFilterProxyModel::setSourceModel(QAbstractItemModel* source) {
  beginResetModel();
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  QAbstractProxyModel::setSourceModel(source);
  sorted_ = {};
  filtered_ = {};
  shownRowOf_ = {};
  if (source) {
    connectSource();
    applyFilters();
  }
  endResetModel();
}

// The source's rows change only as a whole here (a query reopened): any change of rows
// or of their order starts again from the source's order.
void ColumnFilterProxyModel::connectSource() {
  QAbstractItemModel* source = sourceModel();
  const auto begin = [this] { beginResetModel(); };
  const auto end = [this] {
    forgetRows();
    endResetModel();
  };
  connections_.push_back(connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::modelReset, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::rowsMoved, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::columnsInserted, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::columnsRemoved, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::columnsMoved, this, end));
  connections_.push_back(connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin));
  connections_.push_back(connect(source, &QAbstractItemModel::layoutChanged, this, end));
  connections_.push_back(
      connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged));
  connections_.push_back(
      connect(source, &QAbstractItemModel::dataChanged, this,
              [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (shown()) {
                  // The changed rows lie anywhere in the order shown.
                  if (rowCount() > 0)
                    emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
                  return;
                }
                emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
              }));
}

void ColumnFilterProxyModel::forgetRows() {
  sorted_ = {};
  shownRowOf_ = {};
  applyFilters();
}

void ColumnFilterProxyModel::setColumnFilter(int column, const QString& text) {
  if (column < 0) return;
  if (filters_.size() <= column) filters_.resize(column + 1);
  if (filters_[column] == text) return;
  beginResetModel();
  filters_[column] = text;
  applyFilters();
  endResetModel();
}

QString ColumnFilterProxyModel::columnFilter(int column) const {
  return column >= 0 && column < filters_.size() ? filters_[column] : QString();
}

bool ColumnFilterProxyModel::hasFilters() const {
  return std::any_of(filters_.begin(), filters_.end(), [](const QString& f) { return !f.isEmpty(); });
}

bool ColumnFilterProxyModel::filterAcceptsRow(int sourceRow) const {
  const QAbstractItemModel* source = sourceModel();
  for (qsizetype c = 0; c < filters_.size(); ++c) {
    if (filters_[c].isEmpty()) continue;
    const QString cell = source->index(sourceRow, int(c)).data().toString();
    if (!cell.contains(filters_[c], Qt::CaseInsensitive)) return false;
  }
  return true;
}

void ColumnFilterProxyModel::applyFilters() {
  filtered_ = {};
  shownRowOf_ = {};
  if (!sourceModel() || !hasFilters()) return;
  const int rows = sourceModel()->rowCount();
  for (int i = 0; i < rows; ++i) {
    const int sourceRow = sorted_.empty() ? i : sorted_[size_t(i)];
    if (filterAcceptsRow(sourceRow)) filtered_.push_back(sourceRow);
  }
  filtered_.shrink_to_fit();
}

const std::vector<int>* ColumnFilterProxyModel::shown() const {
  if (hasFilters()) return &filtered_;
  if (!sorted_.empty()) return &sorted_;
  return nullptr;
}

int ColumnFilterProxyModel::sourceRowAt(int row) const {
  const std::vector<int>* rows = shown();
  return rows ? (*rows)[size_t(row)] : row;
}

void ColumnFilterProxyModel::sort(int column, Qt::SortOrder order) {
  QAbstractItemModel* source = sourceModel();
  if (!source) return;
  sortColumn_ = column;
  sortOrder_ = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> sourceRowsBefore;
  sourceRowsBefore.reserve(size_t(before.size()));
  for (const QModelIndex& i : before) sourceRowsBefore.push_back(sourceRowAt(i.row()));

  if (column < 0 || column >= source->columnCount()) {
    sorted_ = {};
  } else {
    if (sorted_.empty()) {
      sorted_.resize(size_t(source->rowCount()));
      std::iota(sorted_.begin(), sorted_.end(), 0);
    }
    const SortKeys keys = readSortKeys(*source, column, sortRole_);
    // Stable over the order shown; descending keeps equal values in that order too.
    if (order == Qt::AscendingOrder)
      std::stable_sort(sorted_.begin(), sorted_.end(), [&](int l, int r) { return keys.less(l, r); });
    else
      std::stable_sort(sorted_.begin(), sorted_.end(), [&](int l, int r) { return keys.less(r, l); });
  }
  applyFilters();

  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    after << mapFromSource(source->index(sourceRowsBefore[size_t(i)], before[i].column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex ColumnFilterProxyModel::mapToSource(const QModelIndex& proxyIndex) const {
  if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this) return {};
  if (proxyIndex.row() >= rowCount()) return {};
  return sourceModel()->index(sourceRowAt(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ColumnFilterProxyModel::mapFromSource(const QModelIndex& sourceIndex) const {
  if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel()) return {};
  const std::vector<int>* rows = shown();
  if (!rows) return index(sourceIndex.row(), sourceIndex.column());
  if (shownRowOf_.empty()) {
    shownRowOf_.assign(size_t(sourceModel()->rowCount()), -1);
    for (size_t i = 0; i < rows->size(); ++i) shownRowOf_[size_t((*rows)[i])] = int(i);
  }
  const int row = size_t(sourceIndex.row()) < shownRowOf_.size() ? shownRowOf_[size_t(sourceIndex.row())] : -1;
  return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex ColumnFilterProxyModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
  return createIndex(row, column);
}

QModelIndex ColumnFilterProxyModel::parent(const QModelIndex&) const { return {}; }

QModelIndex ColumnFilterProxyModel::sibling(int row, int column, const QModelIndex&) const {
  return index(row, column);
}

int ColumnFilterProxyModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !sourceModel()) return 0;
  const std::vector<int>* rows = shown();
  return rows ? int(rows->size()) : sourceModel()->rowCount();
}

int ColumnFilterProxyModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !sourceModel()) return 0;
  return sourceModel()->columnCount();
}

QVariant ColumnFilterProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!sourceModel()) return {};
  if (orientation == Qt::Horizontal) return sourceModel()->headerData(section, orientation, role);
  if (section < 0 || section >= rowCount()) return {};
  return sourceModel()->headerData(sourceRowAt(section), orientation, role);
}

bool ColumnFilterProxyModel::hasChildren(const QModelIndex& parent) const {
  return !parent.isValid() && rowCount() > 0;
}

}  // namespace tarvo
