// The grid of the viewer over a plain model: sorting by value, the filter row, grouping
// through the group-by area and the caption menu, the footer following the filters.
#include "ColumnFilterProxyModel.h"
#include "GroupingGrid.h"
#include "GroupingProxyModel.h"
#include "QtPrinters.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <utility>

using namespace tarvo;

namespace {

constexpr int kSortRole = Qt::UserRole + 1;

// Species and amounts; the amounts sort as numbers (2 before 10), not as text.
std::unique_ptr<QStandardItemModel> sample() {
  auto model = std::make_unique<QStandardItemModel>(0, 2);
  model->setHorizontalHeaderLabels({"Espécie", "Valor"});
  const std::pair<const char*, int> rows[] = {{"NF", 10}, {"CT", 2}, {"NF", 7}, {"Ação", 30}, {"CT", 100}};
  for (const auto& [especie, valor] : rows) {
    auto* e = new QStandardItem(QString::fromUtf8(especie));
    e->setData(QString::fromUtf8(especie), kSortRole);
    auto* v = new QStandardItem(QString::number(valor));
    v->setData(valor, kSortRole);
    model->appendRow({e, v});
  }
  return model;
}

QStringList column(const QAbstractItemModel* m, int c, const QModelIndex& parent = {}) {
  QStringList values;
  for (int r = 0; r < m->rowCount(parent); ++r) values << m->index(r, c, parent).data().toString();
  return values;
}

// QApplication delivers drop events only during a real drag; the test hands them over
// directly, as the drag would.
class DroppableGrid : public GroupingGrid {
public:
  using GroupingGrid::GroupingGrid;
  using GroupingGrid::dragEnterEvent;
  using GroupingGrid::dropEvent;
};

class GroupingGridTest : public testing::Test {
protected:
  void SetUp() override {
    grid.setFooterSummary(0, [](int n) { return QStringLiteral("Total:%1").arg(n); });
    grid.resize(600, 300);
    grid.show();
  }
  std::unique_ptr<QStandardItemModel> model = sample();
  DroppableGrid grid{model.get(), kSortRole};
};

TEST_F(GroupingGridTest, SortsByValueAndBackToTheSourceOrder) {
  const QAbstractItemModel* shown = grid.view()->model();
  grid.sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(column(shown, 1), QStringList({"2", "7", "10", "30", "100"}));
  EXPECT_EQ(grid.header()->sortIndicatorSection(), 1);
  emit grid.header()->sectionClicked(1);  // a click on the same caption turns the order
  EXPECT_EQ(column(shown, 1), QStringList({"100", "30", "10", "7", "2"}));
  grid.clearSorting();
  EXPECT_EQ(column(shown, 1), QStringList({"10", "2", "7", "30", "100"}));
}

TEST_F(GroupingGridTest, FilterRowNarrowsTheRowsAndTheFooterCountsThem) {
  grid.filterEdit(0)->setText("nf");
  EXPECT_EQ(column(grid.view()->model(), 1), QStringList({"10", "7"}));
  EXPECT_EQ(grid.footerLabel()->text(), "Total:2");
  grid.filterEdit(1)->setText("1");
  EXPECT_EQ(column(grid.view()->model(), 1), QStringList({"10"}));
  grid.filterEdit(0)->clear();
  grid.filterEdit(1)->clear();
  EXPECT_EQ(grid.footerLabel()->text(), "Total:5");
}

TEST_F(GroupingGridTest, FilterBoxesAndFooterFollowTheColumns) {
  QHeaderView* header = grid.header();
  header->resizeSection(0, 120);
  header->moveSection(1, 0);
  QCoreApplication::processEvents();  // the last section stretches on the next round
  const int offset = grid.view()->viewport()->mapTo(&grid, QPoint(0, 0)).x();
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(grid.filterEdit(c)->x(), offset + header->sectionViewportPosition(c)) << c;
    EXPECT_EQ(grid.filterEdit(c)->width(), header->sectionSize(c)) << c;
  }
  EXPECT_EQ(grid.footerLabel()->x(), offset + header->sectionViewportPosition(0));
  EXPECT_EQ(grid.footerLabel()->width(), header->sectionSize(0));
  EXPECT_GT(header->sectionSize(0), 120);  // now the last section, stretched
}

TEST_F(GroupingGridTest, ACaptionDroppedOnTheGroupByAreaGroupsTheRows) {
  QMimeData mime;
  mime.setData(GroupingGrid::captionMimeType(), "0");
  const QPoint outside = grid.view()->viewport()->mapTo(&grid, QPoint(10, 10));
  QDropEvent missed(outside, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  grid.dropEvent(&missed);
  EXPECT_EQ(grid.groupColumn(), -1);

  const QPoint onTheArea = grid.groupByBox()->mapTo(&grid, grid.groupByBox()->rect().center());
  QDragEnterEvent enter(onTheArea, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  grid.dragEnterEvent(&enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent dropped(onTheArea, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  grid.dropEvent(&dropped);
  ASSERT_EQ(grid.groupColumn(), 0);
  EXPECT_EQ(grid.groupByLabel()->text(), QStringLiteral("Agrupado por: Espécie"));
  const QAbstractItemModel* shown = grid.view()->model();
  EXPECT_EQ(column(shown, 0), QStringList({"Espécie: Ação (1)", "Espécie: CT (2)", "Espécie: NF (2)"}));
  EXPECT_EQ(column(shown, 1, shown->index(1, 0)), QStringList({"2", "100"}));  // source order inside
  EXPECT_EQ(grid.footerLabel()->text(), "Total:5");
}

// Ungrouped and grouped rows are shown by two views; to the user they are one grid: rows
// as high, the captions as left, the same context menu, the focus kept.
TEST_F(GroupingGridTest, GroupingAndUngroupingKeepTheCaptionsTheRowHeightTheMenuAndTheFocus) {
  QAction exportRows(QStringLiteral("Exportar"));
  grid.addViewAction(&exportRows);
  grid.header()->moveSection(1, 0);
  grid.header()->resizeSection(1, 140);  // the first now; the last one stretches
  grid.sortByColumn(1, Qt::DescendingOrder);
  grid.view()->setFocus();
  QCoreApplication::processEvents();
  const QAbstractItemView* flat = grid.view();
  const QModelIndex first = flat->model()->index(0, 0);
  const int rowHeight = flat->visualRect(first).height();
  ASSERT_GT(rowHeight, 0);

  grid.groupByColumn(0);
  QAbstractItemView* grouped = grid.view();
  ASSERT_NE(grouped, flat);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.header()->logicalIndex(0), 1);
  EXPECT_EQ(grid.header()->sectionSize(1), 140);
  EXPECT_EQ(grid.header()->sortIndicatorSection(), 1);
  EXPECT_EQ(grid.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(grouped->hasFocus());
  EXPECT_EQ(grouped->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(grouped->actions().contains(&exportRows));
  const QModelIndex nf = grouped->model()->index(2, 0);
  ASSERT_EQ(nf.data().toString(), "Espécie: NF (2)");
  static_cast<QTreeView*>(grouped)->expand(nf);
  QCoreApplication::processEvents();
  EXPECT_EQ(grouped->visualRect(grouped->model()->index(0, 1, nf)).height(), rowHeight);
  EXPECT_EQ(column(grouped->model(), 1, nf), QStringList({"10", "7"}));  // sorted inside the group

  grid.header()->resizeSection(1, 90);
  grid.groupByColumn(-1);
  EXPECT_EQ(grid.view(), flat);
  EXPECT_EQ(grid.header()->logicalIndex(0), 1);
  EXPECT_EQ(grid.header()->sectionSize(1), 90);
  EXPECT_TRUE(flat->hasFocus());
  EXPECT_TRUE(flat->actions().contains(&exportRows));
  EXPECT_EQ(column(flat->model(), 1), QStringList({"100", "30", "10", "7", "2"}));
}

// A group row counts its rows as the viewer's footer does: with a dot between thousands.
TEST(GroupingProxyModel, GroupRowsCountWithThousandsSeparators) {
  QStandardItemModel model(0, 1);
  model.setHorizontalHeaderLabels({"Espécie"});
  for (const auto& [especie, rows] : {std::pair{"NF", 1500}, std::pair{"CT", 999}, std::pair{"RPA", 12345}}) {
    for (int r = 0; r < rows; ++r) {
      auto* item = new QStandardItem(QString::fromLatin1(especie));
      item->setData(QString::fromLatin1(especie), kSortRole);
      model.appendRow(item);
    }
  }
  GroupingProxyModel grouped(kSortRole);
  grouped.setSourceModel(&model);
  grouped.setGroupColumn(0);
  EXPECT_EQ(column(&grouped, 0), QStringList({"Espécie: CT (999)", "Espécie: NF (1.500)", "Espécie: RPA (12.345)"}));
}

TEST_F(GroupingGridTest, CaptionMenuGroupsSortsAndUngroups) {
  QHeaderView* header = grid.header();
  const QPoint valor(header->sectionViewportPosition(1) + 5, header->height() / 2);
  const auto choose = [&](const char* action) {
    emit header->customContextMenuRequested(valor);
    QAction* a = grid.headerMenu()->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    grid.headerMenu()->close();
  };
  choose("SortDescending");
  EXPECT_EQ(column(grid.view()->model(), 1).first(), "100");
  choose("GroupByColumn");
  const QAbstractItemModel* shown = grid.view()->model();
  ASSERT_EQ(grid.groupColumn(), 1);
  EXPECT_EQ(shown->rowCount(), 5);
  EXPECT_EQ(shown->index(0, 0).data().toString(), "Valor: 2 (1)");  // groups by value, numbers as numbers
  EXPECT_EQ(shown->index(4, 0).data().toString(), "Valor: 100 (1)");
  choose("Ungroup");
  EXPECT_EQ(grid.groupColumn(), -1);
  EXPECT_EQ(grid.groupByLabel()->text(), GroupingGrid::groupByHint());
  EXPECT_EQ(grid.view()->model()->rowCount(), 5);
}

// The sort and filter model under the grid, step by step over the sample (source rows:
// NF 10, CT 2, NF 7, Ação 30, CT 100). A step: a sort (column, order; -1 the source's
// order) or a filter text; then the Valor column as shown.
struct ProxyStep {
  enum Kind { Sort, Filter } kind;
  int column;
  Qt::SortOrder order;
  const char* filter;
  QStringList shown;
};

struct ProxyCase {
  const char* name;
  std::vector<ProxyStep> steps;
};

class ColumnFilterProxySteps : public testing::TestWithParam<ProxyCase> {};

TEST_P(ColumnFilterProxySteps, ShowTheRowsInOrder) {
  const auto model = sample();
  ColumnFilterProxyModel proxy;
  proxy.setSortRole(kSortRole);
  proxy.setSourceModel(model.get());
  int step = 0;
  for (const ProxyStep& s : GetParam().steps) {
    if (s.kind == ProxyStep::Sort)
      proxy.sort(s.column, s.order);
    else
      proxy.setColumnFilter(s.column, QString::fromUtf8(s.filter));
    EXPECT_EQ(column(&proxy, 1), s.shown) << "step " << step;
    ++step;
  }
}

constexpr auto kAsc = Qt::AscendingOrder;
constexpr auto kDesc = Qt::DescendingOrder;

INSTANTIATE_TEST_SUITE_P(Sequences, ColumnFilterProxySteps,
                         testing::Values(
                             // A second sort keeps the first one's order among equal values, both ways.
                             ProxyCase{"StableOverTheOrderShown",
                                       {{ProxyStep::Sort, 1, kDesc, "", {"100", "30", "10", "7", "2"}},
                                        {ProxyStep::Sort, 0, kAsc, "", {"30", "100", "2", "10", "7"}},
                                        {ProxyStep::Sort, 0, kDesc, "", {"10", "7", "100", "2", "30"}}}},
                             ProxyCase{"BackToTheSourceOrder",
                                       {{ProxyStep::Sort, 1, kAsc, "", {"2", "7", "10", "30", "100"}},
                                        {ProxyStep::Sort, -1, kAsc, "", {"10", "2", "7", "30", "100"}}}},
                             // Filters keep the order shown, and the rows they let back in return to their
                             // sorted places.
                             ProxyCase{"FiltersKeepTheSortedOrder",
                                       {{ProxyStep::Sort, 1, kDesc, "", {"100", "30", "10", "7", "2"}},
                                        {ProxyStep::Filter, 0, kAsc, "t", {"100", "2"}},
                                        {ProxyStep::Filter, 0, kAsc, "", {"100", "30", "10", "7", "2"}}}},
                             ProxyCase{"SortingWhileFilteredSortsTheHiddenRowsToo",
                                       {{ProxyStep::Filter, 0, kAsc, "nf", {"10", "7"}},
                                        {ProxyStep::Sort, 1, kAsc, "", {"7", "10"}},
                                        {ProxyStep::Filter, 0, kAsc, "", {"2", "7", "10", "30", "100"}}}},
                             ProxyCase{"FiltersCombineAndMatchWithoutCase",
                                       {{ProxyStep::Filter, 0, kAsc, "AÇ", {"30"}},
                                        {ProxyStep::Filter, 1, kAsc, "3", {"30"}},
                                        {ProxyStep::Filter, 1, kAsc, "1", {}},
                                        {ProxyStep::Filter, 0, kAsc, "", {"10", "100"}}}}),
                         [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// Sorted and filtered, every row shown maps to its source row and back; a hidden row maps
// to nothing; the captions stay when no row is left; a reset of the source brings its own
// order back with the filters still applied.
TEST(ColumnFilterProxyModel, MapsRowsBothWaysKeepsCaptionsAndFollowsAReset) {
  const auto model = sample();
  ColumnFilterProxyModel proxy;
  proxy.setSortRole(kSortRole);
  proxy.setSourceModel(model.get());
  proxy.sort(1, Qt::AscendingOrder);
  proxy.setColumnFilter(1, QStringLiteral("0"));  // 10, 30, 100
  ASSERT_EQ(column(&proxy, 1), QStringList({"10", "30", "100"}));
  for (int r = 0; r < proxy.rowCount(); ++r) {
    const QModelIndex source = proxy.mapToSource(proxy.index(r, 1));
    EXPECT_EQ(source.data().toString(), proxy.index(r, 1).data().toString());
    EXPECT_EQ(proxy.mapFromSource(source), proxy.index(r, 1));
  }
  EXPECT_FALSE(proxy.mapFromSource(model->index(1, 1)).isValid());  // CT 2, filtered out

  proxy.setColumnFilter(0, QStringLiteral("no such value"));
  EXPECT_EQ(proxy.rowCount(), 0);
  EXPECT_EQ(proxy.headerData(1, Qt::Horizontal).toString(), "Valor");

  proxy.setColumnFilter(0, QString());
  QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
  model->appendRow({new QStandardItem(QStringLiteral("CTe")), new QStandardItem(QStringLiteral("20"))});
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(column(&proxy, 1), QStringList({"10", "30", "100", "20"}));
}

// A cell changed in the source is told through the proxy at the row that shows it.
TEST(ColumnFilterProxyModel, ForwardsACellChangeAtItsRow) {
  const auto model = sample();
  ColumnFilterProxyModel proxy;
  proxy.setSourceModel(model.get());
  QSignalSpy changes(&proxy, &QAbstractItemModel::dataChanged);
  model->item(2, 1)->setText(QStringLiteral("8"));
  ASSERT_EQ(changes.count(), 1);
  const QModelIndex topLeft = changes.front().at(0).value<QModelIndex>();
  EXPECT_EQ(topLeft, proxy.index(2, 1));
  EXPECT_EQ(topLeft.data().toString(), "8");
}

}  // namespace
