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

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal2"), 705, 440, parent) {
  buildSearchPanel(kSearchPanelHeight);
  fillOperators(SearchPredicate::kOperators2);
  QFont bold = ComboBox2->font();
  bold.setBold(true);
  ComboBox2->setFont(bold);
  addSearchButton(QRect(270, 6, 100, 26));
  searchOnEnter({ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico});

  addResultGrid();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
  TPesquisaGlobalBase::showEvent(event);
  placeGridUnderPanel(DBGrid1);
  if (event->spontaneous()) return;
  guarded([this] {
    if (Panel1->isVisibleTo(this)) Word_Search->setFocus();
    else DBGrid1->setFocus();
  });
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
  query().close();
  query().setSql(SearchStatement::wrap(SQL));
  reopen();
  const bool search = Style == pgWordSearch;
  Panel1->setVisible(search);
  Pesquisar1->setEnabled(search);
  if (search) {
    fillColumnList();
    selectEntry(ComboBox1, DefaultField);
    selectEntry(ComboBox2, DefaultOperator);
  }
  return showAndPick(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick() { applyCondition(); }

}
