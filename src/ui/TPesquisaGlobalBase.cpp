#include "TPesquisaGlobalBase.h"

#include "ApplicationContext.h"
#include "TF_Single_Form5.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "SearchStatement.h"
#include "SilentAbort.h"
#include "WaitCursor.h"
#include "WindowStyle.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

namespace tarvo {

TPesquisaGlobalBase::TPesquisaGlobalBase(const QString& objectName, int clientWidth, int clientHeight, QWidget* parent)
    : TF_Global_Form5(parent), ui_(std::make_unique<Ui::TPesquisaGlobalBase>()) {
  setObjectName(objectName);
  setFixedSize(clientWidth, clientHeight);
  ApplicationContext::prepareWindow(this);
  model_ = new QueryTableModel(nullptr, this);

  ui_->setupUi(this);
  connectGuarded(ui_->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
  connectGuarded(ui_->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
  connectGuarded(ui_->Pesquisar1, &QAction::triggered, this, [this] { runSearch(); });
  connectGuarded(ui_->OK1, &QAction::triggered, this, [this] { ui_->B_OK->click(); });
  connectGuarded(ui_->Cancela1, &QAction::triggered, this, [this] { ui_->B_Cancela->click(); });
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ui_->PopupMenu1->popup(mapToGlobal(p)); });
  retranslateBase();
}

void Ui::TPesquisaGlobalBase::setupUi(tarvo::TPesquisaGlobalBase* form) {
  B_OK = tarvo::TF_Single_Form5::makeToolButton(QStringLiteral("B_OK"), QString(), QString(), 60);
  form->addToolBarWidget(B_OK);
  B_Cancela = tarvo::TF_Single_Form5::makeToolButton(QStringLiteral("B_Cancela"), QString(), QString(), 70);
  form->addToolBarWidget(B_Cancela);

  PopupMenu1 = new QMenu(form);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Pesquisar1 = PopupMenu1->addAction(QString());
  Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
  Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
  Pesquisar1->setShortcutContext(Qt::WindowShortcut);
  form->addAction(Pesquisar1);
  PopupMenu1->addSeparator();
  // Enter and Esc are handled as keys of the window (keyPressEvent): the menu shows them.
  OK1 = PopupMenu1->addAction(QString());
  OK1->setObjectName(QStringLiteral("OK1"));
  Cancela1 = PopupMenu1->addAction(QString());
  Cancela1->setObjectName(QStringLiteral("Cancela1"));
  form->setContextMenuPolicy(Qt::CustomContextMenu);
}

TPesquisaGlobalBase::~TPesquisaGlobalBase() = default;

void TPesquisaGlobalBase::retranslateBase() {
  setWindowTitle(tr("Pesquisa "));
  ui_->B_OK->setText(tr("&OK"));
  ui_->B_Cancela->setText(tr("&Cancela"));
  ui_->Pesquisar1->setText(ui_->B_Pesquisa ? tr("&Pesquisar") : tr("&Localizar"));
  ui_->OK1->setText(tr("OK"));
  ui_->Cancela1->setText(tr("Cancela"));
  if (ui_->RadioMaiuscula) {
    ui_->RadioMaiuscula->setText(tr("&Maiúsculas"));
    ui_->RadioMinuscula->setText(tr("Mi&núsculas"));
    ui_->RadioIdentico->setText(tr("&Idêntico"));
  }
  if (ui_->B_Localiza) {
    ui_->B_Localiza->setText(tr("&Localizar"));
    ui_->B_Localiza->setToolTip(tr("Localiza um registro"));
  }
  if (ui_->B_Pesquisa) ui_->B_Pesquisa->setText(tr("&Pesquisar"));
  if (ui_->Localizar1) ui_->Localizar1->setText(tr(searchMenuCaption_));
  // The lists show the operators' words; the statement gets the operators themselves.
  if (ui_->ComboBox2)
    for (int i = 0; i < ui_->ComboBox2->count(); ++i)
      ui_->ComboBox2->setItemText(
          i, QCoreApplication::translate("SearchPredicate", ui_->ComboBox2->itemData(i).toByteArray().constData()));
}

void TPesquisaGlobalBase::changeEvent(QEvent* event) {
  TF_Global_Form5::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslateBase(); });
}

Query& TPesquisaGlobalBase::query() const {
  if (!query_) {
    query_ = std::make_unique<Query>(QStringLiteral("Data_Base"));
    auto* self = const_cast<TPesquisaGlobalBase*>(this);
    dataSource_ = new DataSource(query_.get(), self);
    model_->setQuery(query_.get());
    connect(dataSource_, &DataSource::dataChanged, model_, &QueryTableModel::refresh);
  }
  return *query_;
}

QToolButton* TPesquisaGlobalBase::addToolButton(const char* name, const QString& caption, const QString& hint,
                                                int width) {
  QToolButton* b = TF_Single_Form5::makeToolButton(QString::fromLatin1(name), caption, hint, width);
  addToolBarWidget(b);
  return b;
}

// A widget in a tool bar shows and hides through its action.
void TPesquisaGlobalBase::setToolButtonVisible(QToolButton* button, bool visible) {
  setToolBarWidgetVisible(button, visible);
}

// The window template writes white on the strip; the panels below it read black.
void TPesquisaGlobalBase::useBlackText(QWidget* panel) {
  QPalette p = panel->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(p);
}

void TPesquisaGlobalBase::B_OKClick() { closeWith(1); }
void TPesquisaGlobalBase::B_CancelaClick() { closeWith(2); }

void TPesquisaGlobalBase::closeWith(int code) {
  if (showing_)
    QMetaObject::invokeMethod(
        this, [this, code] { done(code); }, Qt::QueuedConnection);
  else
    done(code);
}

void TPesquisaGlobalBase::makeSearchPanel(int height) {
  ui_->Panel1 = new QFrame(this);
  ui_->Panel1->setObjectName(QStringLiteral("Panel1"));
  ui_->Panel1->setFrameShape(QFrame::StyledPanel);
  ui_->Panel1->setGeometry(0, kSearchPanelTop, width(), height);
  useBlackText(ui_->Panel1);
}

void TPesquisaGlobalBase::buildSearchPanel(int height) {
  makeSearchPanel(height);
  ui_->ComboBox1 = new QComboBox(ui_->Panel1);
  ui_->ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ui_->ComboBox2 = new QComboBox(ui_->Panel1);
  ui_->ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ui_->Word_Search = new QLineEdit(ui_->Panel1);
  ui_->Word_Search->setObjectName(QStringLiteral("Word_Search"));
  searchOnEnter({ui_->Word_Search});
  ui_->RadioMaiuscula = new QRadioButton(ui_->Panel1);
  ui_->RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
  ui_->RadioMaiuscula->setChecked(true);
  ui_->RadioMinuscula = new QRadioButton(ui_->Panel1);
  ui_->RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
  ui_->RadioIdentico = new QRadioButton(ui_->Panel1);
  ui_->RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

  const int radiosLeft = width() - 100;
  ui_->ComboBox1->setGeometry(8, 8, 150, 22);
  ui_->ComboBox2->setGeometry(164, 8, 100, 22);
  ui_->Word_Search->setGeometry(8, 36, radiosLeft - 16, 22);
  ui_->RadioMaiuscula->setGeometry(radiosLeft, 4, 95, 18);
  ui_->RadioMinuscula->setGeometry(radiosLeft, 22, 95, 18);
  ui_->RadioIdentico->setGeometry(radiosLeft, 40, 95, 18);
  setFocusProxy(nullptr);
  retranslateBase();
}

void TPesquisaGlobalBase::buildLocateSearch(int panelHeight) {
  ui_->B_Localiza = addToolButton("B_Localiza", QString(), QString(), 70);
  ui_->B_Localiza->setEnabled(false);
  connectGuarded(ui_->B_Localiza, &QToolButton::clicked, this, [this] { runSearch(); });
  buildSearchPanel(panelHeight);
  fillOperators(SearchPredicate::kOperators5);
  connectGuarded(ui_->Word_Search, &QLineEdit::textChanged, this,
                 [this](const QString& t) { ui_->B_Localiza->setEnabled(!t.isEmpty()); });
  addSearchTextMenu(QT_TRANSLATE_NOOP("tarvo::TPesquisaGlobalBase", "Localizar"));
  ui_->Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->Word_Search, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ui_->PopupMenu2->popup(ui_->Word_Search->mapToGlobal(p)); });
}

void TPesquisaGlobalBase::addSearchButton(const QRect& geometry) {
  ui_->B_Pesquisa = new QToolButton(ui_->Panel1);
  ui_->B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  ui_->B_Pesquisa->setIcon(WindowStyle::standardIcon(this, QStyle::SP_FileDialogContentsView));
  ui_->B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ui_->B_Pesquisa->setGeometry(geometry);
  connectGuarded(ui_->B_Pesquisa, &QToolButton::clicked, this, [this] { runSearch(); });
  retranslateBase();
}

void TPesquisaGlobalBase::addSearchTextMenu(const char* caption) {
  searchMenuCaption_ = caption;
  ui_->PopupMenu2 = new QMenu(this);
  ui_->PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  ui_->Localizar1 = ui_->PopupMenu2->addAction(QString());
  ui_->Localizar1->setObjectName(QStringLiteral("Localizar1"));
  connectGuarded(ui_->Localizar1, &QAction::triggered, this, [this] { searchFromText(); });
  retranslateBase();
}

void TPesquisaGlobalBase::searchOnEnter(std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) {
    w->installEventFilter(this);
    searchOnEnter_.append(w);
  }
}

void TPesquisaGlobalBase::fillOperators(std::span<const char* const> operators) {
  ui_->ComboBox2->clear();
  for (const char* op : operators)
    ui_->ComboBox2->addItem(QCoreApplication::translate("SearchPredicate", op), QString::fromUtf8(op));
}

void TPesquisaGlobalBase::fillColumnList() {
  ui_->ComboBox1->clear();
  for (int c = 0; c < query().fieldCount(); ++c) ui_->ComboBox1->addItem(query().fieldName(c));
}

void TPesquisaGlobalBase::selectEntry(QComboBox* box, int oneBased) {
  const int i = oneBased - 1;
  box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);
}

SearchPredicate::CaseMode TPesquisaGlobalBase::caseMode() const {
  if (ui_->RadioMaiuscula->isChecked()) return SearchPredicate::CaseMode::Upper;
  if (ui_->RadioMinuscula->isChecked()) return SearchPredicate::CaseMode::Lower;
  return SearchPredicate::CaseMode::Identical;
}

QString TPesquisaGlobalBase::conditionLine() const {
  return SearchPredicate::conditionLine(ui_->ComboBox1->currentText(), caseMode(),
                                        ui_->ComboBox2->currentData().toString(), ui_->Word_Search->text());
}

void TPesquisaGlobalBase::setupGrid(QTableView* g) {
  g->setModel(model_);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(g, &QWidget::customContextMenuRequested, this,
          [this, g](const QPoint& p) { ui_->PopupMenu1->popup(g->viewport()->mapToGlobal(p)); });
  QFont bold = g->horizontalHeader()->font();
  bold.setBold(true);
  g->horizontalHeader()->setFont(bold);
  g->horizontalHeader()->setSectionsClickable(true);
  g->horizontalHeader()->setHighlightSections(false);
  g->verticalHeader()->setDefaultSectionSize(18);
  g->verticalHeader()->setFixedWidth(12);
  g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void TPesquisaGlobalBase::addResultGrid() {
  ui_->DBGrid1 = new DBGrid(this);
  ui_->DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  setupGrid(ui_->DBGrid1);
  connectGuarded(ui_->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ui_->B_OK->click(); });
  connectGuarded(ui_->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                 [this](int column) { DBGrid1TitleClick(column); });
}

QTableView* TPesquisaGlobalBase::grid() const { return ui_->DBGrid1; }

void TPesquisaGlobalBase::placeGridUnderPanel(QTableView* g) {
  const int top = kSearchPanelTop + (ui_->Panel1->isVisibleTo(this) ? kSearchPanelHeight : 0);
  g->setGeometry(0, top, width(), height() - top);
}

void TPesquisaGlobalBase::reopen() {
  try {
    query().open();
  } catch (...) {
    dataSource_->refresh();
    throw;
  }
  dataSource_->refresh();
  afterOpen();
  if (query().recordCount() > 0) grid()->setCurrentIndex(model_->index(0, 0));
}

void TPesquisaGlobalBase::closeQuery() {
  if (!query_) return;
  query().close();
  dataSource_->refresh();
}

QVariant TPesquisaGlobalBase::showAndPick(int resultField, const std::function<void(int row)>& onOk) {
  const ModalResult result = Dialogs::current().showModal(this);
  QVariant value;
  try {
    if (result == ModalResult::Ok) {
      const QModelIndex current = grid()->currentIndex();
      const int row = current.isValid() ? current.row() : 0;
      value = valueAt(row, resultField - 1);
      if (onOk) onOk(row);
    }
  } catch (...) {
    closeQuery();
    throw;
  }
  closeQuery();
  return value;
}

void TPesquisaGlobalBase::rewriteAndReopen(const std::function<void(QStringList&)>& change) {
  WaitCursor wait;
  QStringList lines = query().sql();
  change(lines);
  query().setSql(lines);
  reopen();
}

void TPesquisaGlobalBase::applyCondition() {
  const QString condition = conditionLine();
  rewriteAndReopen([&](QStringList& lines) { SearchStatement::replaceCondition(lines, condition); });
}

void TPesquisaGlobalBase::settleSearch() {
  if (query().recordCount() == 1) {
    ui_->B_OK->click();
    return;
  }
  if (query().recordCount() >= 2) {
    grid()->setCurrentIndex(model_->index(0, 0));
    Abort();
  }
}

void TPesquisaGlobalBase::DBGrid1TitleClick(int column) {
  const QString field = query().fieldName(column);
  rewriteAndReopen([&](QStringList& lines) { lines = SearchStatement::orderedBy(lines, field); });
}

void TPesquisaGlobalBase::focusSearchOrGrid() {
  if (property("Tag").toInt() == 1) {
    ui_->Word_Search->setFocus();
    ui_->Word_Search->selectAll();
  } else {
    grid()->setFocus();
  }
}

QVariant TPesquisaGlobalBase::valueAt(int row, int column) const {
  if (column < 0 || column >= query().fieldCount())
    throw std::out_of_range(QStringLiteral("Coluna de resultado %1 fora da consulta, que tem %2 colunas.")
                                .arg(column + 1)
                                .arg(query().fieldCount())
                                .toStdString());
  if (row < 0 || row >= query().recordCount()) return QVariant();
  return query().cellValue(row, column);
}

void TPesquisaGlobalBase::searchFromText() {
  try {
    runSearch();
  } catch (const SilentAbort&) {
    // two or more rows: the search ended quietly; the user goes on in the grid
  }
  if (isVisible()) grid()->setFocus();
}

bool TPesquisaGlobalBase::eventFilter(QObject* watched, QEvent* event) {
  if (searchOnEnter_.contains(watched) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      guarded([this] { searchFromText(); });
      return true;
    }
  }
  return TF_Global_Form5::eventFilter(watched, event);
}

void TPesquisaGlobalBase::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    guarded([this] { ui_->B_OK->click(); });
    return;
  }
  if (key == Qt::Key_Escape) {
    guarded([this] { ui_->B_Cancela->click(); });
    return;
  }
  TF_Global_Form5::keyPressEvent(event);
}

}
