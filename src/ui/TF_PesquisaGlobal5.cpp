#include "TF_PesquisaGlobal5.h"

#include "DBGrid.h"
#include "DataSource.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "SearchGridModel.h"
#include "SearchStatement.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

namespace tarvo {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal5"), 540, 438, parent) {
  B_Localiza = addLocateButton();

  buildSearchPanel(kSearchPanelTop, kSearchPanelHeight);
  fillOperators(SearchPredicate::kOperators5, 9);
  PopupMenu2 = addLocateMenu(B_Localiza);
  Localizar1 = PopupMenu2->actions().constFirst();
  Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Word_Search, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

  DBGrid1 = addResultGrid([this](int column) { DBGrid1TitleClick(column); });
  setTabOrder(Word_Search, DBGrid1);
}

QTableView* TF_PesquisaGlobal5::grid() const { return DBGrid1; }

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
  TPesquisaGlobalBase::showEvent(event);
  // The grid fills what the search panel leaves; the panel may be hidden.
  placeGridUnderPanel(DBGrid1);
  if (event->spontaneous()) return;
  guarded([this] { focusSearchOrGrid(); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
  query().close();
  query().setSql(SearchStatement::wrap(SQL));
  if (!OrderField.trimmed().isEmpty())
    query().addLine(SearchStatement::orderByLine(OrderField.trimmed()));
  reopen();
  if (Style == pgWordSearch) {
    setToolButtonVisible(B_Localiza, true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);
    fillColumnList();
    int rowid = -1;
    for (int i = 0; i < ComboBox1->count(); ++i)
      if (ComboBox1->itemText(i).toUpper() == u"ROWID") rowid = i;
    selectEntry(ComboBox1, DefaultField);
    // The preselected column stays the same column when ROWID before it goes away.
    if (rowid >= 0) ComboBox1->removeItem(rowid);
    selectEntry(ComboBox2, DefaultOperator);
    setProperty("Tag", 1);
  } else {
    setToolButtonVisible(B_Localiza, false);
    Panel1->setVisible(false);
    Pesquisar1->setEnabled(false);
    setProperty("Tag", 0);
  }
  return showAndPick(ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
  applyCondition();
  settleSearch();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
  orderByColumn(column);
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
  for (int c = 0; c < Model->columnCount(); ++c)
    DBGrid1->setColumnHidden(c, query().fieldName(c).toUpper() == u"ROWID");
}

}
