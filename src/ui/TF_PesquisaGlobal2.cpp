#include "TF_PesquisaGlobal2.h"

#include "DBGrid.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "SearchGridModel.h"
#include "SearchStatement.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

namespace tarvo {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal2"), 705, 440, parent) {
  Pesquisar1->setText(QStringLiteral("&Pesquisar"));
  buildSearchPanel(kSearchPanelTop, kSearchPanelHeight);
  fillOperators(SearchPredicate::kOperators2, 9);
  QFont bold = ComboBox2->font();
  bold.setBold(true);
  ComboBox2->setFont(bold);
  B_Pesquisa = new QToolButton(Panel1);
  B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
  B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  B_Pesquisa->setGeometry(270, 6, 100, 26);
  connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
  for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2),
                     static_cast<QWidget*>(RadioMaiuscula), static_cast<QWidget*>(RadioMinuscula),
                     static_cast<QWidget*>(RadioIdentico)}) {
    w->installEventFilter(this);
    searchOnEnter_.append(w);
  }

  DBGrid1 = addResultGrid([this](int column) { DBGrid1TitleClick(column); });
}

QTableView* TF_PesquisaGlobal2::grid() const { return DBGrid1; }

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

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) {
  orderByColumn(column);
}

}
