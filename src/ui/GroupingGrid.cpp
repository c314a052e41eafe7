#include "GroupingGrid.h"

#include "ColumnFilterProxyModel.h"
#include "GroupingProxyModel.h"
#include "HandlerGuard.h"
#include "ModalScope.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tarvo {

namespace {

const char* const kCaptionMime = "application/x-tarvo-grid-column";
constexpr int kBarHeight = 22;

int columnFromMime(const QMimeData* mime) {
  if (!mime || !mime->hasFormat(QString::fromLatin1(kCaptionMime))) return -1;
  bool ok = false;
  const int column = mime->data(QString::fromLatin1(kCaptionMime)).toInt(&ok);
  return ok ? column : -1;
}

}  // namespace

GroupingGrid::GroupingGrid(QAbstractItemModel* rows, int sortRole, QWidget* parent) : QWidget(parent), rows_(rows) {
  sortFilter_ = new ColumnFilterProxyModel(this);
  sortFilter_->setSortRole(sortRole);
  sortFilter_->setSourceModel(rows_);
  grouping_ = new GroupingProxyModel(sortRole, this);
  grouping_->setSourceModel(sortFilter_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buildGroupByBox();
  buildFilterRow();
  buildFooter();  // before the views: their captions place the footer
  buildViews();
  buildHeaderMenu();
  layout->addWidget(groupByBox_);
  layout->addWidget(filterRow_);
  layout->addWidget(views_, 1);
  layout->addWidget(footer_);
  setAcceptDrops(true);

  const auto changed = [this] { updateFooter(); };
  connect(sortFilter_, &QAbstractItemModel::modelReset, this, changed);
  connect(sortFilter_, &QAbstractItemModel::layoutChanged, this, changed);
  connect(sortFilter_, &QAbstractItemModel::rowsInserted, this, changed);
  connect(sortFilter_, &QAbstractItemModel::rowsRemoved, this, changed);
  updateGroupByBox();
}

// The children outlive this object's members while QWidget's destructor hides them; the
// header must not call back into a half-destroyed grid.
GroupingGrid::~GroupingGrid() {
  for (QHeaderView* header : {table_->horizontalHeader(), tree_->header()}) {
    header->viewport()->removeEventFilter(this);
    header->disconnect(this);
  }
  table_->horizontalScrollBar()->disconnect(this);
  tree_->horizontalScrollBar()->disconnect(this);
  sortFilter_->disconnect(this);
}

QString GroupingGrid::captionMimeType() { return QString::fromLatin1(kCaptionMime); }

QString GroupingGrid::groupByHint() { return tr("Arraste o cabeçalho de uma coluna para cá para agrupar por ela"); }

void GroupingGrid::buildGroupByBox() {
  groupByBox_ = new QFrame(this);
  groupByBox_->setObjectName(QStringLiteral("GroupByBox"));
  groupByBox_->setFrameShape(QFrame::StyledPanel);
  groupByBox_->setMinimumHeight(kBarHeight + 8);
  auto* row = new QHBoxLayout(groupByBox_);
  row->setContentsMargins(6, 2, 6, 2);
  groupByLabel_ = new QLabel(groupByBox_);
  groupByLabel_->setObjectName(QStringLiteral("GroupByLabel"));
  ungroupButton_ = new QToolButton(groupByBox_);
  ungroupButton_->setObjectName(QStringLiteral("UngroupButton"));
  ungroupButton_->setText(tr("Desagrupar"));
  ungroupButton_->setToolTip(tr("Desfazer o agrupamento"));
  ungroupButton_->setAutoRaise(true);
  ungroupButton_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(groupByLabel_);
  row->addWidget(ungroupButton_);
  row->addStretch(1);
  connectGuarded(ungroupButton_, &QToolButton::clicked, this, [this](bool) { groupByColumn(-1); });
}

void GroupingGrid::setUpHeader(QHeaderView* header) {
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setStretchLastSection(true);
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  header->viewport()->installEventFilter(this);
  connectGuarded(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
    const Qt::SortOrder order =
        header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    sortByColumn(column, order);
  });
  const auto place = [this] { placeUnderSections(); };
  connect(header, &QHeaderView::sectionResized, this, place);
  connect(header, &QHeaderView::sectionMoved, this, place);
  connect(header, &QHeaderView::geometriesChanged, this, place);
}

void GroupingGrid::buildViews() {
  views_ = new QStackedWidget(this);
  views_->setObjectName(QStringLiteral("GridViews"));
  const auto setUp = [this](QAbstractItemView* view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeUnderSections(); });
    views_->addWidget(view);
  };
  table_ = new QTableView(views_);
  table_->setObjectName(QStringLiteral("GridView"));
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->setTabKeyNavigation(false);
  table_->setCornerButtonEnabled(false);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);  // as the tree scrolls
  table_->setSortingEnabled(false);  // sorting is the proxy's, whatever model the view shows
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setMinimumSectionSize(1);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setUp(table_);
  setUpHeader(table_->horizontalHeader());

  tree_ = new QTreeView(views_);
  tree_->setObjectName(QStringLiteral("GroupedView"));
  tree_->setUniformRowHeights(true);  // needed for many rows to scroll fluidly
  tree_->setRootIsDecorated(true);
  tree_->setItemsExpandable(true);
  tree_->setAllColumnsShowFocus(true);
  tree_->setSortingEnabled(false);
  setUp(tree_);
  setUpHeader(tree_->header());

  fitRowHeight();
  table_->setModel(grouping_);
  views_->setCurrentWidget(table_);
}

// Set before the table has rows: a new height for its rows after that is a resize signal
// and a row number queued per row.
void GroupingGrid::fitRowHeight() {
  const QStringListModel sample({QStringLiteral("Xg")});
  QStyleOptionViewItem option;
  option.initFrom(table_->viewport());
  option.font = table_->font();
  const int height = table_->itemDelegate()->sizeHint(option, sample.index(0)).height();
  if (height > 0) table_->verticalHeader()->setDefaultSectionSize(height);
}

QAbstractItemView* GroupingGrid::view() const {
  if (views_->currentWidget() == tree_) return tree_;
  return table_;
}

QHeaderView* GroupingGrid::header() const {
  return views_->currentWidget() == tree_ ? tree_->header() : table_->horizontalHeader();
}

void GroupingGrid::addViewAction(QAction* action) {
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(tree_)}) {
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(action);
  }
}

// The other view gives up the model: a tree holding the model lays out an item for each
// of its rows, even hidden.
void GroupingGrid::showView(QAbstractItemView* shown, const QByteArray& captions) {
  QAbstractItemView* hidden = shown == tree_ ? static_cast<QAbstractItemView*>(table_) : tree_;
  const bool focused = hidden->hasFocus();
  shown->setModel(grouping_);
  views_->setCurrentWidget(shown);
  header()->restoreState(captions);
  hidden->setModel(nullptr);
  if (focused) shown->setFocus();
  placeUnderSections();
}

void GroupingGrid::buildFilterRow() {
  filterRow_ = new QWidget(this);
  filterRow_->setObjectName(QStringLiteral("FilterRow"));
  filterRow_->setFixedHeight(kBarHeight);
  for (int c = 0; c < rows_->columnCount(); ++c) {
    auto* edit = new QLineEdit(filterRow_);
    edit->setObjectName(QStringLiteral("Filter%1").arg(c));
    edit->setPlaceholderText(tr("Filtrar"));
    edit->setClearButtonEnabled(true);
    filterEdits_.push_back(edit);
    connectGuarded(edit, &QLineEdit::textChanged, this, [this, c](const QString& text) { setFilter(c, text); });
  }
}

void GroupingGrid::buildFooter() {
  footer_ = new QWidget(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  footer_->setFixedHeight(kBarHeight);
  footerLabel_ = new QLabel(footer_);
  footerLabel_->setObjectName(QStringLiteral("FooterSummary"));
  footerLabel_->setFrameShape(QFrame::StyledPanel);
  footerLabel_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}

void GroupingGrid::buildHeaderMenu() {
  headerMenu_ = new QMenu(this);
  headerMenu_->setObjectName(QStringLiteral("HeaderMenu"));
  const auto add = [this](const char* name, const QString& text, std::function<void()> act) {
    QAction* a = headerMenu_->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connectGuarded(a, &QAction::triggered, this, [act = std::move(act)](bool) { act(); });
  };
  add("SortAscending", tr("Ordenar crescente"), [this] { sortByColumn(menuColumn_, Qt::AscendingOrder); });
  add("SortDescending", tr("Ordenar decrescente"), [this] { sortByColumn(menuColumn_, Qt::DescendingOrder); });
  add("ClearSorting", tr("Remover ordenação"), [this] { clearSorting(); });
  headerMenu_->addSeparator();
  add("GroupByColumn", tr("Agrupar por esta coluna"), [this] { groupByColumn(menuColumn_); });
  add("Ungroup", tr("Desagrupar"), [this] { groupByColumn(-1); });
  for (QHeaderView* header : {table_->horizontalHeader(), tree_->header()})
    connectGuarded(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
      menuColumn_ = header->logicalIndexAt(at);
      if (menuColumn_ >= 0) headerMenu_->popup(header->mapToGlobal(at));
    });
}

QLineEdit* GroupingGrid::filterEdit(int column) const {
  return column >= 0 && size_t(column) < filterEdits_.size() ? filterEdits_[column] : nullptr;
}

void GroupingGrid::setFooterSummary(int column, std::function<QString(int)> format) {
  footerColumn_ = column;
  footerFormat_ = std::move(format);
  updateFooter();
  placeUnderSections();
}

void GroupingGrid::setColumnWidth(int column, int width) { header()->resizeSection(column, width); }

void GroupingGrid::sortByColumn(int column, Qt::SortOrder order) {
  if (column < 0 || column >= rows_->columnCount()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  sortFilter_->sort(column, order);
  QApplication::restoreOverrideCursor();
  header()->setSortIndicator(column, order);
}

void GroupingGrid::clearSorting() {
  // Column -1 gives the rows back in the source's order.
  sortFilter_->sort(-1, Qt::AscendingOrder);
  header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void GroupingGrid::setFilter(int column, const QString& text) {
  QLineEdit* edit = filterEdit(column);
  if (!edit) return;
  if (edit->text() != text)
    edit->setText(text);  // comes back here through textChanged
  else
    sortFilter_->setColumnFilter(column, text);
}

void GroupingGrid::groupByColumn(int column) {
  if (column >= rows_->columnCount()) return;
  const bool wasGrouped = grouping_->groupColumn() >= 0;
  const QByteArray captions = header()->saveState();
  grouping_->setGroupColumn(column < 0 ? -1 : column);
  const bool grouped = grouping_->groupColumn() >= 0;
  if (grouped != wasGrouped) showView(grouped ? static_cast<QAbstractItemView*>(tree_) : table_, captions);
  spanGroupRows();
  updateGroupByBox();
}

int GroupingGrid::groupColumn() const { return grouping_->groupColumn(); }

int GroupingGrid::visibleRowCount() const { return sortFilter_->rowCount(); }

void GroupingGrid::updateGroupByBox() {
  const int column = grouping_->groupColumn();
  ungroupButton_->setVisible(column >= 0);
  groupByLabel_->setText(column < 0 ? groupByHint()
                                    : tr("Agrupado por: %1").arg(rows_->headerData(column, Qt::Horizontal).toString()));
}

void GroupingGrid::updateFooter() {
  if (footerFormat_) footerLabel_->setText(footerFormat_(visibleRowCount()));
  spanGroupRows();  // again after a rebuild
}

void GroupingGrid::spanGroupRows() {
  if (tree_->model() != grouping_) return;
  for (int g = 0; g < grouping_->groupCount(); ++g) tree_->setFirstColumnSpanned(g, QModelIndex(), true);
}

// The filter boxes and the footer follow the columns: width, order, horizontal scrolling.
void GroupingGrid::placeUnderSections() {
  const QHeaderView* header = this->header();
  const int offset = view()->viewport()->mapTo(this, QPoint(0, 0)).x();
  for (size_t c = 0; c < filterEdits_.size(); ++c) {
    const int logical = int(c);
    QLineEdit* edit = filterEdits_[c];
    if (header->isSectionHidden(logical)) {
      edit->hide();
      continue;
    }
    edit->setGeometry(offset + header->sectionViewportPosition(logical), 0, header->sectionSize(logical), kBarHeight);
    edit->show();
  }
  if (footerColumn_ >= 0 && footerColumn_ < header->count())
    footerLabel_->setGeometry(offset + header->sectionViewportPosition(footerColumn_), 0,
                              header->sectionSize(footerColumn_), kBarHeight);
}

bool GroupingGrid::overGroupByBox(const QPoint& globalPos) const {
  return groupByBox_->rect().contains(groupByBox_->mapFromGlobal(globalPos));
}

// A caption dragged up out of the header becomes a drag that the group-by area accepts;
// the header first forgets the press, so it neither moves nor sorts the column.
bool GroupingGrid::eventFilter(QObject* watched, QEvent* event) {
  QHeaderView* header = this->header();
  if (watched != header->viewport()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::Paint) {
    // The stretched last section changes size without telling anyone: what the header
    // paints is where the boxes go.
    guarded([this] { placeUnderSections(); });
  } else if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    pressedSection_ = mouse->button() == Qt::LeftButton ? header->logicalIndexAt(mouse->position().toPoint()) : -1;
    pressPos_ = mouse->position().toPoint();
  } else if (event->type() == QEvent::MouseButtonRelease) {
    pressedSection_ = -1;
  } else if (event->type() == QEvent::MouseMove && pressedSection_ >= 0) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if ((mouse->buttons() & Qt::LeftButton) && mouse->position().y() < -QApplication::startDragDistance()) {
      const int column = pressedSection_;
      pressedSection_ = -1;
      guarded([&] { startCaptionDrag(column); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void GroupingGrid::startCaptionDrag(int column) {
  QHeaderView* header = this->header();
  QWidget* target = header->viewport();
  // Back to the pressed point and released there without a click: the header's own
  // move or click ends as if nothing happened.
  QMouseEvent back(QEvent::MouseMove, pressPos_, target->mapToGlobal(pressPos_), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(target, &back);
  header->setSectionsClickable(false);
  QMouseEvent release(QEvent::MouseButtonRelease, pressPos_, target->mapToGlobal(pressPos_), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  header->setSectionsClickable(true);

  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kCaptionMime), QByteArray::number(column));
  mime->setText(rows_->headerData(column, Qt::Horizontal).toString());
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  const ModalScope onStack(ModalScope::Kind::EventLoop);
  drag->exec(Qt::MoveAction);
}

void GroupingGrid::dragEnterEvent(QDragEnterEvent* event) {
  if (columnFromMime(event->mimeData()) >= 0) event->acceptProposedAction();
}

void GroupingGrid::dropEvent(QDropEvent* event) {
  guarded([&] {
    const int column = columnFromMime(event->mimeData());
    if (column < 0 || !overGroupByBox(mapToGlobal(event->position().toPoint()))) return;
    groupByColumn(column);
    event->acceptProposedAction();
  });
}

}  // namespace tarvo
