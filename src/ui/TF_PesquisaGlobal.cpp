#include "TF_PesquisaGlobal.h"

#include "DBGrid.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "SearchGridModel.h"
#include "SearchPredicate.h"
#include "SilentAbort.h"
#include "WaitCursor.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <stdexcept>

namespace tarvo {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal"), 426, 336, parent) {
  Pesquisar1->setText(QStringLiteral("&Pesquisar"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setGeometry(0, kSearchPanelTop, width(), kSearchPanelHeight);
  useBlackText(Panel1);
  Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
  Label1->setGeometry(8, 6, 100, 18);
  RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
  RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
  RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
  RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
  RadioButton1->setGeometry(110, 6, 80, 18);
  RadioButton2->setGeometry(190, 6, 95, 18);
  RadioButton3->setGeometry(290, 6, 110, 18);
  Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  Word_Search->setGeometry(8, 32, 300, 22);
  B_Pesquisa = new QToolButton(Panel1);
  B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
  B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  B_Pesquisa->setGeometry(314, 30, 100, 26);
  connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
  for (QWidget* w : {static_cast<QWidget*>(Word_Search), static_cast<QWidget*>(RadioButton1),
                     static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(RadioButton3)}) {
    w->installEventFilter(this);
    searchOnEnter_.append(w);
  }
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  Localizar1 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
  Localizar1->setObjectName(QStringLiteral("Localizar1"));
  connectGuarded(Localizar1, &QAction::triggered, this, [this] { searchFromText(); });

  DBGrid1 = addResultGrid([this](int column) { DBGrid1TitleClick(column); });
  // No form-wide menu: F3 searches only from the grid.
  removeAction(Pesquisar1);
  Pesquisar1->setShortcutContext(Qt::WidgetShortcut);
  DBGrid1->addAction(Pesquisar1);
}

QTableView* TF_PesquisaGlobal::grid() const { return DBGrid1; }

QString TF_PesquisaGlobal::pattern() const {
  const QString t = SearchPredicate::stripBlanks(SearchPredicate::asciiUpper(Word_Search->text()));
  if (RadioButton2->isChecked()) return t + u'%';
  if (RadioButton3->isChecked()) return u'%' + t;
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
  placeGridUnderPanel(DBGrid1);
  if (!event->spontaneous()) {
    showing_ = true;
    guarded([this] { FormShow(); });
    showing_ = false;
  }
}

void TF_PesquisaGlobal::FormShow() {
  Pesquisar1->setEnabled(WordSearch);
  Word_Search->clear();
  if (WordSearch) {
    Panel1->setVisible(true);
    Word_Search->setFocus();
    query().setString(QStringLiteral("WordSearch"), pattern());
  } else {
    Panel1->setVisible(false);
    DBGrid1->setFocus();
  }
  placeGridUnderPanel(DBGrid1);
  query().close();
  reopen();
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* event) {
  // Enter, Esc and F3 belong to the grid; elsewhere they do nothing.
  if (!DBGrid1->hasFocus()) {
    event->ignore();
    return;
  }
  TPesquisaGlobalBase::keyPressEvent(event);
}

QVariant TF_PesquisaGlobal::Open() {
  const ModalResult result = Dialogs::current().showModal(this);
  QVariant value;
  try {
    if (result == ModalResult::Ok) {
      const QModelIndex current = DBGrid1->currentIndex();
      const int row = current.isValid() ? current.row() : 0;
      value = valueAt(row, ResultField - 1);
      QVariantList all;
      for (int c = 0; c < query().fieldCount(); ++c) all.append(valueAt(row, c));
      Results = all;
    }
  } catch (...) {
    closeQuery();
    throw;
  }
  closeQuery();
  return value;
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

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenarGridPorColuna(DBGrid1, column); }

void TF_PesquisaGlobal::OrdenarGridPorColuna(QTableView* grid, int column) {
  WaitCursor wait;
  auto* model = qobject_cast<SearchGridModel*>(grid ? grid->model() : nullptr);
  if (!model) return;
  Query& q = *model->query();
  const QStringList original = q.sql();
  QString S;
  for (const QString& line : original) S += line + QStringLiteral("\r\n");
  const qsizetype L = S.size();
  const QString lower = S.toLower();
  const qsizetype pw = lower.indexOf(QStringLiteral("where")) + 1;     // 1-based, 0 absent
  const qsizetype po = lower.indexOf(QStringLiteral("order by")) + 1;
  // Characters from..to, 1-based and inclusive; empty when the range is empty.
  auto chars = [&S](qsizetype from, qsizetype to) {
    return to >= from ? S.mid(from - 1, to - from + 1) : QString();
  };
  QString head = S;
  if (pw > 0) head = S.left(pw - 1);
  else if (po > 0) head = S.left(po - 1);
  QString condition;
  if (pw > 0 && po == 0) condition = chars(pw + 6, L - 2);
  else if (pw > 0 && po > 0) condition = chars(pw + 6, po - 1);
  const QString order = po > 0 ? chars(po + 9, L - 2) : QString();

  QString text = head;
  if (!condition.isEmpty()) text += QStringLiteral(" where ") + SearchPredicate::stripBlanks(condition);
  const QString quotedName = SearchPredicate::quoteIdentifier(q.fieldName(column));
  const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
  const QString direction = S.contains(QStringLiteral(" order by ") + quotedName + ascending)
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : ascending;
  if (order != quotedName) text += QStringLiteral(" order by ") + quotedName + direction;
  // The bound parameters stay with the query when its text changes.
  q.setSql(QStringList{text});
  auto* dataSource = qobject_cast<TPesquisaGlobalBase*>(grid->window());
  auto refresh = [&] {
    if (dataSource) dataSource->DataSource1->refresh();
    else model->reload();
  };
  try {
    q.close();
    q.open();
    refresh();
  } catch (const std::exception&) {
    ShowMessage(MessageKind::Error, QStringLiteral("Erro no filtro!"));
    q.setSql(original);
    q.close();
    q.open();
    refresh();
    Abort();
  }
}

}
