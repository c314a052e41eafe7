#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <vector>

namespace tarvo {

class Query;

// One column of a grid over a query: the field it shows, its caption and width (pixels;
// 0 leaves the grid's default).
struct GridColumn {
  QString name;
  QString field;
  QString caption;
  int width = 0;
};

// The rows of an open query as a table model. Cells are read from the query's result when
// the view asks for them: nothing is copied, so a large result opens at once and scrolls
// as fast as the view paints. The query says nothing when it is reopened: call refresh().
class QueryTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // The value a view sorts and groups by: numbers as numbers, dates as dates.
  static constexpr int SortRole = Qt::UserRole + 1;

  QueryTableModel(const Query& query, QList<GridColumn> columns, QObject* parent = nullptr);

  const QList<GridColumn>& columns() const { return columns_; }
  void refresh();  // the query was reopened or closed: read its rows afresh

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  void resolveFields();
  bool isNumeric(int column) const;

  const Query& query_;
  QList<GridColumn> columns_;
  std::vector<int> fieldIndex_;  // per column; -1 when the query lacks the field
  int rows_ = 0;
};

}  // namespace tarvo
