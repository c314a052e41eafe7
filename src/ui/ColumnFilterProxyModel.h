#pragma once
#include <QSortFilterProxyModel>
#include <QStringList>
#include <vector>

namespace tarvo {

// Sorting by any column (by its sort role, so numbers and dates sort as such) and one
// filter text per column: a row stays when each column contains its filter text,
// ignoring case. With no sort column the rows keep the source's order.
class ColumnFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit ColumnFilterProxyModel(QObject* parent = nullptr);

  void setColumnFilter(int column, const QString& text);
  QString columnFilter(int column) const;
  bool hasFilters() const;

  // Reads the column's sort values once (numbers, dates or texts) and sorts on them:
  // asking the model for two values per comparison made a click on a caption of a 100k
  // rows grid take seconds. The values are dropped when the sort ends.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  void readSortKeys(int column);
  void dropSortKeys();

  QStringList filters_;
  enum class KeyKind { None, Number, Text } keyKind_ = KeyKind::None;
  std::vector<double> numberKeys_;  // dates as their milliseconds; nulls as -infinity
  std::vector<QString> textKeys_;
};

}  // namespace tarvo
