#pragma once
#include <QSortFilterProxyModel>
#include <QStringList>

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

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
  QStringList filters_;
};

}  // namespace tarvo
