#pragma once
#include <QAbstractProxyModel>
#include <QStringList>
#include <vector>

namespace tarvo {

// Sorting by any column (by its sort role, so numbers and dates sort as such) and one
// filter text per column over a flat model: a row stays when each column contains its
// filter text, ignoring case. With no sort column the rows keep the source's order.
//
// Unsorted and unfiltered it passes the rows through and holds nothing per row (a grid of
// 100k findings costs no more than its result); a sort keeps one row number a row, a
// filter one more for the rows it keeps. A sort is stable over the order shown, so a
// second sort keeps the first one's order among equal values. The filters apply to the
// rows as they are when a filter text changes or the source is reset; they are not
// re-applied when a cell changes.
class ColumnFilterProxyModel : public QAbstractProxyModel {
  Q_OBJECT
public:
  explicit ColumnFilterProxyModel(QObject* parent = nullptr);

  void setSourceModel(QAbstractItemModel* source) override;

  void setSortRole(int role) { sortRole_ = role; }
  int sortRole() const { return sortRole_; }
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

  void setColumnFilter(int column, const QString& text);
  QString columnFilter(int column) const;
  bool hasFilters() const;

  // Reads the column's sort values once (numbers, dates or texts) and sorts on them:
  // asking the model for two values per comparison made a click on a caption of a 100k
  // rows grid take seconds. The values are dropped when the sort ends. Column -1: back to
  // the source's order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  // The captions are the source's whatever rows are shown (none, after a filter).
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
  bool filterAcceptsRow(int sourceRow) const;

private:
  // The source row shown at each row; null: every source row in its own order.
  const std::vector<int>* shown() const;
  int sourceRowAt(int row) const;
  void applyFilters();  // rebuilds filtered_ from the order
  void forgetRows();    // the source changed its rows: its order again, filters re-applied
  void connectSource();

  int sortRole_ = Qt::DisplayRole;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  QStringList filters_;
  std::vector<int> sorted_;              // every source row in sorted order; empty: the source's order
  std::vector<int> filtered_;            // the rows the filters keep, in order (used while filtering)
  mutable std::vector<int> shownRowOf_;  // source row -> row; made when first asked for
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace tarvo
