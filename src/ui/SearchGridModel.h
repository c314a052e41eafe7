#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <functional>

namespace tarvo {

class Query;

// The rows of a search result as a read-only table for the search grid: column titles are the result's
// field names, cells the text the data layer shows. It keeps no copy of the rows. One
// column may be a check-box column (the ticks of the multi-selection dialog): its ticks
// are local values of the query and never reach the database.
class SearchGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit SearchGridModel(Query* query, QObject* parent = nullptr);

  // Call after the query opened or closed.
  void reload();
  Query* query() const { return query_; }
  void setQuery(Query* query);
  void setCheckColumn(int column) { checkColumn_ = column; }
  int checkColumn() const { return checkColumn_; }
  bool isTicked(int row) const;
  void setTicked(int row, bool ticked);

  // Colours of a cell's text, decided by the window (inactive rows in red).
  using Foreground = std::function<QColor(int row)>;
  void setForeground(Foreground f) { foreground_ = std::move(f); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  Query* query_;
  int rows_ = 0;
  int columns_ = 0;
  int checkColumn_ = -1;
  Foreground foreground_;
};

}
