#include "TF_PesquisaGlobal5.h"

#include "DBGrid.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "SearchStatement.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

namespace tarvo {

LongLived<TF_PesquisaGlobal5> F_PesquisaGlobal5;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal5"), 540, 438, parent) {
  Ui::TPesquisaGlobalBase& ui = baseUi();
  buildLocateSearch(kSearchPanelHeight);
  addResultGrid();
  setTabOrder(ui.Word_Search, ui.DBGrid1);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
  TPesquisaGlobalBase::showEvent(event);
  // The grid fills what the search panel leaves; the panel may be hidden.
  placeGridUnderPanel(baseUi().DBGrid1);
  if (event->spontaneous()) return;
  guarded([this] { focusSearchOrGrid(); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
  Ui::TPesquisaGlobalBase& ui = baseUi();
  query().close();
  const QStringList wrapped = SearchStatement::wrap(SQL);
  const QString order = OrderField.trimmed();
  query().setSql(order.isEmpty() ? wrapped : SearchStatement::orderedBy(wrapped, order));
  reopen();
  if (Style == pgWordSearch) {
    setToolButtonVisible(ui.B_Localiza, true);
    ui.Panel1->setVisible(true);
    ui.Pesquisar1->setEnabled(true);
    fillColumnList();
    int rowid = -1;
    for (int i = 0; i < ui.ComboBox1->count(); ++i)
      if (ui.ComboBox1->itemText(i).toUpper() == u"ROWID") rowid = i;
    selectEntry(ui.ComboBox1, DefaultField);
    // The preselected column stays the same column when ROWID before it goes away.
    if (rowid >= 0) ui.ComboBox1->removeItem(rowid);
    selectEntry(ui.ComboBox2, DefaultOperator);
    setProperty("Tag", 1);
  } else {
    setToolButtonVisible(ui.B_Localiza, false);
    ui.Panel1->setVisible(false);
    ui.Pesquisar1->setEnabled(false);
    setProperty("Tag", 0);
  }
  return showAndPick(ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
  applyCondition();
  settleSearch();
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
  for (int c = 0; c < model().columnCount(); ++c)
    baseUi().DBGrid1->setColumnHidden(c, query().fieldName(c).toUpper() == u"ROWID");
}

}
