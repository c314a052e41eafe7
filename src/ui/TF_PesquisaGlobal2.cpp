#include "TF_PesquisaGlobal2.h"

#include "DBGrid.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "SearchStatement.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>

namespace tarvo {

LongLived<TF_PesquisaGlobal2> F_PesquisaGlobal2;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal2"), 705, 440, parent) {
  Ui::TPesquisaGlobalBase& ui = baseUi();
  buildSearchPanel(kSearchPanelHeight);
  fillOperators(SearchPredicate::kOperators2);
  QFont bold = ui.ComboBox2->font();
  bold.setBold(true);
  ui.ComboBox2->setFont(bold);
  addSearchButton(QRect(270, 6, 100, 26));
  searchOnEnter({ui.ComboBox1, ui.ComboBox2, ui.RadioMaiuscula, ui.RadioMinuscula, ui.RadioIdentico});

  addResultGrid();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
  Ui::TPesquisaGlobalBase& ui = baseUi();
  TPesquisaGlobalBase::showEvent(event);
  placeGridUnderPanel(ui.DBGrid1);
  if (event->spontaneous()) return;
  guarded([this, &ui] {
    if (ui.Panel1->isVisibleTo(this))
      ui.Word_Search->setFocus();
    else
      ui.DBGrid1->setFocus();
  });
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
  Ui::TPesquisaGlobalBase& ui = baseUi();
  query().close();
  query().setSql(SearchStatement::wrap(SQL));
  reopen();
  const bool search = Style == pgWordSearch;
  ui.Panel1->setVisible(search);
  ui.Pesquisar1->setEnabled(search);
  if (search) {
    fillColumnList();
    selectEntry(ui.ComboBox1, DefaultField);
    selectEntry(ui.ComboBox2, DefaultOperator);
  }
  return showAndPick(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick() { applyCondition(); }

}
