#pragma once
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QFrame;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeView;

namespace tarvo {

class ColumnFilterProxyModel;
class GroupingProxyModel;

// A desktop data grid over a flat model: click a caption to sort, type in the filter row
// under the captions to filter, drag captions to move columns, and group the rows by a
// column through the group-by area above the grid (drop a caption there, or use the
// caption's menu). A footer under one column shows a summary of the rows left visible.
// The source model is never copied: sorting, filtering and grouping keep row numbers only.
// Ungrouped, the rows show in a table view, which keeps nothing per row but its row
// heights; a tree view keeps an item per row, so it shows only the grouped rows. The
// captions (order, widths, sort indicator) go from one view to the other.
class GroupingGrid : public QWidget {
  Q_OBJECT
public:
  GroupingGrid(QAbstractItemModel* rows, int sortRole, QWidget* parent = nullptr);
  ~GroupingGrid() override;

  // The view in sight: the table while ungrouped, the tree while grouped.
  QAbstractItemView* view() const;
  QHeaderView* header() const;  // its captions
  // An entry of the rows' context menu, in both views.
  void addViewAction(QAction* action);
  QFrame* groupByBox() const { return groupByBox_; }
  QLabel* groupByLabel() const { return groupByLabel_; }
  QLineEdit* filterEdit(int column) const;
  QLabel* footerLabel() const { return footerLabel_; }
  QMenu* headerMenu() const { return headerMenu_; }
  ColumnFilterProxyModel* sortFilterModel() const { return sortFilter_; }
  GroupingProxyModel* groupingModel() const { return grouping_; }

  // The footer under `column` shows format(number of rows left by the filters).
  void setFooterSummary(int column, std::function<QString(int rows)> format);
  void setColumnWidth(int column, int width);

  void sortByColumn(int column, Qt::SortOrder order);
  void clearSorting();
  void setFilter(int column, const QString& text);
  void groupByColumn(int column);  // -1 removes the grouping
  int groupColumn() const;
  int visibleRowCount() const;  // rows left by the filters

  static QString groupByHint();      // the area's text while nothing is grouped
  static QString captionMimeType();  // what a caption dragged out of the header carries

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void buildGroupByBox();
  void buildViews();
  void setUpHeader(QHeaderView* header);
  void showView(QAbstractItemView* shown, const QByteArray& captions);
  void fitRowHeight();  // the table's rows as high as the tree's
  void spanGroupRows();
  void buildFilterRow();
  void buildFooter();
  void buildHeaderMenu();
  void placeUnderSections();
  void updateFooter();
  void updateGroupByBox();
  void startCaptionDrag(int column);
  bool overGroupByBox(const QPoint& globalPos) const;

  QAbstractItemModel* rows_;
  ColumnFilterProxyModel* sortFilter_ = nullptr;
  GroupingProxyModel* grouping_ = nullptr;
  QFrame* groupByBox_ = nullptr;
  QLabel* groupByLabel_ = nullptr;
  QToolButton* ungroupButton_ = nullptr;
  QWidget* filterRow_ = nullptr;
  std::vector<QLineEdit*> filterEdits_;
  QStackedWidget* views_ = nullptr;
  QTableView* table_ = nullptr;  // ungrouped
  QTreeView* tree_ = nullptr;    // grouped
  QWidget* footer_ = nullptr;
  QLabel* footerLabel_ = nullptr;
  QMenu* headerMenu_ = nullptr;
  int footerColumn_ = 0;
  int menuColumn_ = -1;
  int pressedSection_ = -1;
  QPoint pressPos_;
  std::function<QString(int)> footerFormat_;
};

}  // namespace tarvo
