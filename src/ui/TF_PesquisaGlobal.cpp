#include "TF_PesquisaGlobal.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "SearchPredicate.h"
#include "SearchStatement.h"
#include "SilentAbort.h"
#include "WaitCursor.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <stdexcept>

namespace tarvo {

LongLived<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal"), 426, 336, parent),
      ui_(std::make_unique<Ui::TF_PesquisaGlobal>()) {
  Ui::TPesquisaGlobalBase& shared = baseUi();
  makeSearchPanel(kSearchPanelHeight);
  ui_->setupUi(this, shared);
  addSearchButton(QRect(314, 30, 100, 26));
  searchOnEnter({shared.Word_Search, ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3});
  addSearchTextMenu(QT_TRANSLATE_NOOP("tarvo::TPesquisaGlobalBase", "&Localizar"));

  addResultGrid();
  // No form-wide menu: F3 searches only from the grid.
  removeAction(shared.Pesquisar1);
  shared.Pesquisar1->setShortcutContext(Qt::WidgetShortcut);
  shared.DBGrid1->addAction(shared.Pesquisar1);
  retranslate();
}

void Ui::TF_PesquisaGlobal::setupUi(tarvo::TF_PesquisaGlobal* /*form*/, Ui::TPesquisaGlobalBase& shared) {
  Label1 = new QLabel(shared.Panel1);
  Label1->setGeometry(8, 6, 100, 18);
  RadioButton1 = new QRadioButton(shared.Panel1);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(shared.Panel1);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton3 = new QRadioButton(shared.Panel1);
  RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
  RadioButton1->setGeometry(110, 6, 80, 18);
  RadioButton2->setGeometry(190, 6, 95, 18);
  RadioButton3->setGeometry(290, 6, 110, 18);
  shared.Word_Search = new QLineEdit(QStringLiteral("%"), shared.Panel1);
  shared.Word_Search->setObjectName(QStringLiteral("Word_Search"));
  shared.Word_Search->setGeometry(8, 32, 300, 22);
}

void TF_PesquisaGlobal::retranslate() {
  ui_->Label1->setText(tr("Modo de Pesquisa:"));
  ui_->RadioButton1->setText(tr("Conteúdo"));
  ui_->RadioButton1->setToolTip(tr("Considera o conteúdo do campo para executar a pesquisa"));
  ui_->RadioButton2->setText(tr("Iniciado por"));
  ui_->RadioButton2->setToolTip(tr("Considera o início do campo para executar a pesquisa"));
  ui_->RadioButton3->setText(tr("Finalizado por"));
  ui_->RadioButton3->setToolTip(tr("Considera o final do campo para executar a pesquisa"));
}

void TF_PesquisaGlobal::changeEvent(QEvent* event) {
  TPesquisaGlobalBase::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslate(); });
}

QString TF_PesquisaGlobal::pattern() const {
  const QString t = SearchPredicate::stripBlanks(SearchPredicate::upperCase(baseUi().Word_Search->text()));
  if (ui_->RadioButton2->isChecked()) return t + u'%';
  if (ui_->RadioButton3->isChecked()) return u'%' + t;
  return u'%' + t + u'%';
}

void TF_PesquisaGlobal::B_PesquisaClick() {
  WaitCursor wait;
  query().setString(QStringLiteral("WordSearch"), pattern());
  query().close();
  reopen();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
  TPesquisaGlobalBase::showEvent(event);
  placeGridUnderPanel(baseUi().DBGrid1);
  if (!event->spontaneous()) {
    showing_ = true;
    guarded([this] { FormShow(); });
    showing_ = false;
  }
}

void TF_PesquisaGlobal::FormShow() {
  baseUi().Pesquisar1->setEnabled(WordSearch);
  baseUi().Word_Search->clear();
  if (WordSearch) {
    baseUi().Panel1->setVisible(true);
    baseUi().Word_Search->setFocus();
    query().setString(QStringLiteral("WordSearch"), pattern());
  } else {
    baseUi().Panel1->setVisible(false);
    baseUi().DBGrid1->setFocus();
  }
  placeGridUnderPanel(baseUi().DBGrid1);
  query().close();
  reopen();
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* event) {
  // Enter, Esc and F3 belong to the grid; elsewhere they do nothing.
  if (!baseUi().DBGrid1->hasFocus()) {
    event->ignore();
    return;
  }
  TPesquisaGlobalBase::keyPressEvent(event);
}

QVariant TF_PesquisaGlobal::Open() {
  return showAndPick(ResultField, [this](int row) {
    QVariantList all;
    for (int c = 0; c < query().fieldCount(); ++c) all.append(valueAt(row, c));
    Results = all;
  });
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
  if (index < 1 || index > Results.size())
    throw std::out_of_range(
        QStringLiteral("GetResults: índice %1 fora do resultado da pesquisa (%2 colunas confirmadas).")
            .arg(index)
            .arg(Results.size())
            .toStdString());
  return Results[index - 1];
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenarGridPorColuna(baseUi().DBGrid1, column); }

void TF_PesquisaGlobal::OrdenarGridPorColuna(QTableView* grid, int column) {
  WaitCursor wait;
  auto* model = qobject_cast<QueryTableModel*>(grid ? grid->model() : nullptr);
  if (!model || !model->query()) return;
  Query& q = *model->query();
  const QStringList original = q.sql();
  // The bound parameters stay with the query when its text changes.
  q.setSql({SearchStatement::toggledOrderByTitle(original, q.fieldName(column))});
  try {
    q.close();
    q.open();
    model->refresh();
  } catch (const std::exception&) {
    ShowMessage(MessageKind::Error, tr("Erro no filtro!"));
    q.setSql(original);
    q.close();
    q.open();
    model->refresh();
    Abort();
  }
}

}
