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

TPesquisaGlobalBase::TPesquisaGlobalBase(const QString& objectName, int clientWidth,
                                         int clientHeight, QWidget* parent)
    : TF_Global_Form5(parent) {
  setObjectName(objectName);
  setFixedSize(clientWidth, clientHeight);
  ApplicationContext::prepareWindow(this);
  Model = new QueryTableModel(nullptr, this);

  B_OK = addToolButton("B_OK", QString(), QString(), 60);
  B_Cancela = addToolButton("B_Cancela", QString(), QString(), 70);
  connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
  connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Pesquisar1 = PopupMenu1->addAction(QString());
  Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
  Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
  Pesquisar1->setShortcutContext(Qt::WindowShortcut);
  addAction(Pesquisar1);
  connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { runSearch(); });
  PopupMenu1->addSeparator();
  // Enter and Esc are handled as keys of the window (keyPressEvent): the menu shows them.
  OK1 = PopupMenu1->addAction(QString());
  OK1->setObjectName(QStringLiteral("OK1"));
  connectGuarded(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
  Cancela1 = PopupMenu1->addAction(QString());
  Cancela1->setObjectName(QStringLiteral("Cancela1"));
  connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
  retranslateBase();
}

TPesquisaGlobalBase::~TPesquisaGlobalBase() = default;

void TPesquisaGlobalBase::retranslateBase() {
  setWindowTitle(tr("Pesquisa "));
  B_OK->setText(tr("&OK"));
  B_Cancela->setText(tr("&Cancela"));
  Pesquisar1->setText(B_Pesquisa ? tr("&Pesquisar") : tr("&Localizar"));
  OK1->setText(tr("OK"));
  Cancela1->setText(tr("Cancela"));
  if (RadioMaiuscula) {
    RadioMaiuscula->setText(tr("&Maiúsculas"));
    RadioMinuscula->setText(tr("Mi&núsculas"));
    RadioIdentico->setText(tr("&Idêntico"));
  }
  if (B_Localiza) {
    B_Localiza->setText(tr("&Localizar"));
    B_Localiza->setToolTip(tr("Localiza um registro"));
  }
  if (B_Pesquisa) B_Pesquisa->setText(tr("&Pesquisar"));
  if (Localizar1) Localizar1->setText(tr(searchMenuCaption_));
  // The lists show the operators' words; the statement gets the operators themselves.
  if (ComboBox2)
    for (int i = 0; i < ComboBox2->count(); ++i)
      ComboBox2->setItemText(i, QCoreApplication::translate("SearchPredicate", ComboBox2->itemData(i).toByteArray().constData()));
}

void TPesquisaGlobalBase::changeEvent(QEvent* event) {
  TF_Global_Form5::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslateBase(); });
}

Query& TPesquisaGlobalBase::query() const {
  if (!Query_) {
    Query_ = std::make_unique<Query>(QStringLiteral("Data_Base"));
    auto* self = const_cast<TPesquisaGlobalBase*>(this);
    DataSource1 = new DataSource(Query_.get(), self);
    Model->setQuery(Query_.get());
    connect(DataSource1, &DataSource::dataChanged, Model, &QueryTableModel::refresh);
  }
  return *Query_;
}

QToolButton* TPesquisaGlobalBase::addToolButton(const char* name, const QString& caption,
                                                const QString& hint, int width) {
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
    QMetaObject::invokeMethod(this, [this, code] { done(code); }, Qt::QueuedConnection);
  else
    done(code);
}

void TPesquisaGlobalBase::makeSearchPanel(int height) {
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setGeometry(0, kSearchPanelTop, width(), height);
  useBlackText(Panel1);
}

void TPesquisaGlobalBase::buildSearchPanel(int height) {
  makeSearchPanel(height);
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  searchOnEnter({Word_Search});
  RadioMaiuscula = new QRadioButton(Panel1);
  RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
  RadioMaiuscula->setChecked(true);
  RadioMinuscula = new QRadioButton(Panel1);
  RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
  RadioIdentico = new QRadioButton(Panel1);
  RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

  const int radiosLeft = width() - 100;
  ComboBox1->setGeometry(8, 8, 150, 22);
  ComboBox2->setGeometry(164, 8, 100, 22);
  Word_Search->setGeometry(8, 36, radiosLeft - 16, 22);
  RadioMaiuscula->setGeometry(radiosLeft, 4, 95, 18);
  RadioMinuscula->setGeometry(radiosLeft, 22, 95, 18);
  RadioIdentico->setGeometry(radiosLeft, 40, 95, 18);
  setFocusProxy(nullptr);
  retranslateBase();
}

void TPesquisaGlobalBase::buildLocateSearch(int panelHeight) {
  B_Localiza = addToolButton("B_Localiza", QString(), QString(), 70);
  B_Localiza->setEnabled(false);
  connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { runSearch(); });
  buildSearchPanel(panelHeight);
  fillOperators(SearchPredicate::kOperators5);
  connectGuarded(Word_Search, &QLineEdit::textChanged, this,
                 [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
  addSearchTextMenu(QT_TRANSLATE_NOOP("tarvo::TPesquisaGlobalBase", "Localizar"));
  Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Word_Search, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
}

void TPesquisaGlobalBase::addSearchButton(const QRect& geometry) {
  B_Pesquisa = new QToolButton(Panel1);
  B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  B_Pesquisa->setIcon(WindowStyle::standardIcon(this, QStyle::SP_FileDialogContentsView));
  B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  B_Pesquisa->setGeometry(geometry);
  connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this] { runSearch(); });
  retranslateBase();
}

void TPesquisaGlobalBase::addSearchTextMenu(const char* caption) {
  searchMenuCaption_ = caption;
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  Localizar1 = PopupMenu2->addAction(QString());
  Localizar1->setObjectName(QStringLiteral("Localizar1"));
  connectGuarded(Localizar1, &QAction::triggered, this, [this] { searchFromText(); });
  retranslateBase();
}

void TPesquisaGlobalBase::searchOnEnter(std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) {
    w->installEventFilter(this);
    searchOnEnter_.append(w);
  }
}

void TPesquisaGlobalBase::fillOperators(std::span<const char* const> operators) {
  ComboBox2->clear();
  for (const char* op : operators)
    ComboBox2->addItem(QCoreApplication::translate("SearchPredicate", op), QString::fromUtf8(op));
}

void TPesquisaGlobalBase::fillColumnList() {
  ComboBox1->clear();
  for (int c = 0; c < query().fieldCount(); ++c) ComboBox1->addItem(query().fieldName(c));
}

void TPesquisaGlobalBase::selectEntry(QComboBox* box, int oneBased) {
  const int i = oneBased - 1;
  box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);
}

SearchPredicate::CaseMode TPesquisaGlobalBase::caseMode() const {
  if (RadioMaiuscula->isChecked()) return SearchPredicate::CaseMode::Upper;
  if (RadioMinuscula->isChecked()) return SearchPredicate::CaseMode::Lower;
  return SearchPredicate::CaseMode::Identical;
}

QString TPesquisaGlobalBase::conditionLine() const {
  return SearchPredicate::conditionLine(ComboBox1->currentText(), caseMode(),
                                        ComboBox2->currentData().toString(), Word_Search->text());
}

void TPesquisaGlobalBase::setupGrid(QTableView* g) {
  g->setModel(Model);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(g, &QWidget::customContextMenuRequested, this,
          [this, g](const QPoint& p) { PopupMenu1->popup(g->viewport()->mapToGlobal(p)); });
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
  DBGrid1 = new DBGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  setupGrid(DBGrid1);
  connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OK->click(); });
  connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                 [this](int column) { DBGrid1TitleClick(column); });
}

QTableView* TPesquisaGlobalBase::grid() const { return DBGrid1; }

void TPesquisaGlobalBase::placeGridUnderPanel(QTableView* g) {
  const int top = kSearchPanelTop + (Panel1->isVisibleTo(this) ? kSearchPanelHeight : 0);
  g->setGeometry(0, top, width(), height() - top);
}

void TPesquisaGlobalBase::reopen() {
  try {
    query().open();
  } catch (...) {
    DataSource1->refresh();
    throw;
  }
  DataSource1->refresh();
  afterOpen();
  if (query().recordCount() > 0) grid()->setCurrentIndex(Model->index(0, 0));
}

void TPesquisaGlobalBase::closeQuery() {
  if (!Query_) return;
  query().close();
  DataSource1->refresh();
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
    B_OK->click();
    return;
  }
  if (query().recordCount() >= 2) {
    grid()->setCurrentIndex(Model->index(0, 0));
    Abort();
  }
}

void TPesquisaGlobalBase::DBGrid1TitleClick(int column) {
  const QString field = query().fieldName(column);
  rewriteAndReopen([&](QStringList& lines) { lines = SearchStatement::orderedBy(lines, field); });
}

void TPesquisaGlobalBase::focusSearchOrGrid() {
  if (property("Tag").toInt() == 1) {
    Word_Search->setFocus();
    Word_Search->selectAll();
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
    guarded([this] { B_OK->click(); });
    return;
  }
  if (key == Qt::Key_Escape) {
    guarded([this] { B_Cancela->click(); });
    return;
  }
  TF_Global_Form5::keyPressEvent(event);
}

}
