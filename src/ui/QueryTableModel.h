#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>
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
// as fast as the view paints. The query says nothing when it is reopened: call refresh()
// (a DataSource on the query does).
//
// The columns are given (a field each, looked up by name) or, without a list, every column
// of the result under its own name. Optional:
//  - a tick column: a check box a row, ticked where the query holds 1. Ticking changes the
//    model only, never the query or the database, and refresh() forgets it;
//  - a text colour a row, of the window's choosing.
class QueryTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // The value a view sorts and groups by: numbers as numbers, dates as dates.
  static constexpr int SortRole = Qt::UserRole + 1;

  // Every column of the result, captioned with its field name.
  explicit QueryTableModel(Query* query = nullptr, QObject* parent = nullptr);
  QueryTableModel(Query& query, QList<GridColumn> columns, QObject* parent = nullptr);

  Query* query() const { return query_; }
  void setQuery(Query* query);  // and refresh()
  void refresh();               // the query was reopened or closed: read its rows afresh

  void setTickColumn(int column) { tickColumn_ = column; }  // -1: none
  int tickColumn() const { return tickColumn_; }
  bool isTicked(int row) const;
  void setTicked(int row, bool ticked);

  using RowColour = std::function<QColor(int row)>;
  void setRowColour(RowColour colour) { rowColour_ = std::move(colour); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  void resolveFields();
  bool isOpen() const;
  bool isNumeric(int field) const;

  Query* query_;
  QList<GridColumn> columns_;
  bool resultColumns_;           // no list given: every column of the result
  std::vector<int> fieldIndex_;  // per column; -1 when the query lacks the field
  int rows_ = 0;
  int tickColumn_ = -1;
  std::vector<signed char> ticks_;  // per row, once one changed: 1, 0, or -1 for the query's value
  RowColour rowColour_;
};

}  // namespace tarvo
