#include "TF_PesquisaGlobal5Report.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "SearchStatement.h"
#include "SilentAbort.h"
#include "WaitCursor.h"
#include "WindowStyle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <stdexcept>

namespace tarvo {

LongLived<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {
constexpr int kPanelHeight = 84;  // a row more: the report buttons
constexpr int kBottomBarHeight = 25;

QToolButton* bottomButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, int left) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(WindowStyle::standardIcon(parent, icon));
  b->setAutoRaise(true);
  b->setGeometry(left, 1, 23, 23);
  return b;
}
}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TPesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal5Report"), 526, 380, parent),
      ui_(std::make_unique<Ui::TF_PesquisaGlobal5Report>()) {
  buildLocateSearch(kPanelHeight);
  ui_->setupUi(this, baseUi().Panel1);
  // A click, not a change from code, searches (FormShow sets both without searching).
  connectGuarded(ui_->chkAtivos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
  connectGuarded(ui_->chkInativos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
  connectGuarded(ui_->b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
  connectGuarded(ui_->b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
  connectGuarded(ui_->b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });

  setupGrid(ui_->cxGrid1);
  model().setRowColour([this](int row) { return textColour(row); });
  // The grid forgets hidden columns whenever the model is reset (every reopening).
  hideOnReset_ = connect(&model(), &QAbstractItemModel::modelReset, this, [this] { hideActiveColumn(); });
  connectGuarded(ui_->cxGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // A click on the check box itself only ticks.
    if (index.column() == model().tickColumn()) return;
    cxGrid1DBTableView1DblClick();
  });
  InicializarParametros();
  retranslate();
}

void Ui::TF_PesquisaGlobal5Report::setupUi(tarvo::TF_PesquisaGlobal5Report* form, QFrame* searchPanel) {
  pnlAtivo = new QFrame(searchPanel);
  pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
  pnlAtivo->setGeometry(4, 60, 200, 22);
  chkAtivos = new QCheckBox(pnlAtivo);
  chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
  chkAtivos->setChecked(true);
  chkAtivos->setGeometry(4, 2, 80, 18);
  chkInativos = new QCheckBox(pnlAtivo);
  chkInativos->setObjectName(QStringLiteral("chkInativos"));
  chkInativos->setGeometry(90, 2, 80, 18);

  pnlMultiplasSelecao = new QFrame(form);
  pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
  pnlMultiplasSelecao->setFrameShape(QFrame::StyledPanel);
  pnlMultiplasSelecao->setGeometry(0, form->height() - kBottomBarHeight, form->width(), kBottomBarHeight);
  b_SelecionarTodos = bottomButton(pnlMultiplasSelecao, "b_SelecionarTodos", QStyle::SP_DialogYesButton, 2);
  b_DesmarcarTodos = bottomButton(pnlMultiplasSelecao, "b_DesmarcarTodos", QStyle::SP_DialogNoButton, 26);
  b_InverterSelecao = bottomButton(pnlMultiplasSelecao, "b_InverterSelecao", QStyle::SP_BrowserReload, 50);

  cxGrid1 = new DBGrid(form);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  const QColor selected = WindowStyle::selectedRow();
  cxGrid1->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(%1, %2, %3); "
                                        "selection-color: white; }")
                             .arg(selected.red())
                             .arg(selected.green())
                             .arg(selected.blue()));
}

void TF_PesquisaGlobal5Report::retranslate() {
  ui_->chkAtivos->setText(tr("Ativos"));
  ui_->chkInativos->setText(tr("Inativos"));
  ui_->b_SelecionarTodos->setToolTip(tr("Selecionar Todos"));
  ui_->b_DesmarcarTodos->setToolTip(tr("Desmarcar Todos"));
  ui_->b_InverterSelecao->setToolTip(tr("Inverter Seleção"));
}

void TF_PesquisaGlobal5Report::changeEvent(QEvent* event) {
  TPesquisaGlobalBase::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslate(); });
}

// The base class closes the query while it is destroyed, which resets the model: by then
// this part of the window is gone.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() { disconnect(hideOnReset_); }

QTableView* TF_PesquisaGlobal5Report::grid() const { return ui_->cxGrid1; }

void TF_PesquisaGlobal5Report::hideActiveColumn() {
  for (int c = 0; c < model().columnCount(); ++c) ui_->cxGrid1->setColumnHidden(c, c == activeColumn_);
}

void TF_PesquisaGlobal5Report::InicializarParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

void TF_PesquisaGlobal5Report::done(int result) {
  if (result != 1) guarded([this] { InicializarParametros(); });
  TPesquisaGlobalBase::done(result);
}

void TF_PesquisaGlobal5Report::MontarConsulta() {
  query().close();
  query().setSql(SearchStatement::wrapAliased(parametrosPesquisa.Sql));
  reopen();
}

void TF_PesquisaGlobal5Report::layoutGrid() {
  const int top = kSearchPanelTop + kPanelHeight;
  const int bottom = ui_->pnlMultiplasSelecao->isVisibleTo(this) ? kBottomBarHeight : 0;
  ui_->cxGrid1->setGeometry(0, top, width(), height() - top - bottom);
}

QColor TF_PesquisaGlobal5Report::textColour(int row) const {
  if (!ui_->pnlAtivo->isVisibleTo(this) || activeColumn_ < 0) return WindowStyle::activeRowText();
  return query().cellText(row, activeColumn_) == u"1" ? WindowStyle::activeRowText() : WindowStyle::inactiveRowText();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
  std::unique_ptr<QStringList> list;
  try {
    prepare();
    const ModalResult result = Dialogs::current().showModal(this);
    if (result == ModalResult::Ok) {
      list = std::make_unique<QStringList>();
      std::unique_ptr<QStringList> taken = collect();
      list.swap(taken);
      InicializarParametros();
    }
    closeQuery();
  } catch (const SilentAbort&) {
    InicializarParametros();
  } catch (const std::exception&) {
    InicializarParametros();
  }
  return list;
}

void TF_PesquisaGlobal5Report::prepare() {
  TParametrosPesquisa& p = parametrosPesquisa;
  const bool multiple = p.utilizaMultiplasSelecao;
  ui_->pnlMultiplasSelecao->setVisible(multiple);
  activeFromText_ = p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO");
  if (activeFromText_) p.nomeCampoAtivo = QStringLiteral("ATIVO");
  MontarConsulta();
  const int limit = multiple ? kMaxColumnsMultiple : kMaxColumnsSingle;
  if (query().fieldCount() > limit) {
    ShowMessage(MessageKind::Error, tr("A consulta da pesquisa tem %1 colunas; %2 aceita no máximo %3.")
                                        .arg(query().fieldCount())
                                        .arg(multiple ? tr("a seleção múltipla") : tr("a seleção simples"))
                                        .arg(limit));
    Abort();
  }
  // The letters ATIVO in the text (INATIVO, a table name) do not make a flag column.
  if (activeFromText_ && query().fieldIndex(p.nomeCampoAtivo) < 0) p.nomeCampoAtivo.clear();
  ui_->pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
  activeColumn_ = p.nomeCampoAtivo.isEmpty() ? -1 : query().fieldIndex(p.nomeCampoAtivo);
  setToolButtonVisible(baseUi().B_Localiza, true);
  baseUi().Panel1->setVisible(true);
  baseUi().Pesquisar1->setEnabled(true);
  bindColumns();
  selectEntry(baseUi().ComboBox1, p.DefaultField.toInt());
  selectEntry(baseUi().ComboBox2, p.DefaultOperator.toInt());
  setProperty("Tag", 1);
  layoutGrid();
}

void TF_PesquisaGlobal5Report::bindColumns() {
  const bool multiple = parametrosPesquisa.utilizaMultiplasSelecao;
  fillColumnList();
  int a = -1, s = -1;
  for (int i = 0; i < baseUi().ComboBox1->count(); ++i) {
    const QString name = baseUi().ComboBox1->itemText(i).toUpper();
    if (name == parametrosPesquisa.nomeCampoAtivo) a = i;
    if (multiple && name == u"SEL") s = i;
  }
  selColumn_ = s;
  model().setTickColumn(multiple ? (s >= 0 ? s : 0) : -1);
  hideActiveColumn();
  if (a >= 0) baseUi().ComboBox1->removeItem(a);
  const int n = baseUi().ComboBox1->count();
  QHeaderView* header = ui_->cxGrid1->horizontalHeader();
  if (n > 3) {
    header->setSectionResizeMode(QHeaderView::Interactive);
    ui_->cxGrid1->resizeColumnsToContents();
  } else {
    header->setSectionResizeMode(QHeaderView::Stretch);
  }
  if (multiple && model().tickColumn() >= 0) {
    header->setSectionResizeMode(model().tickColumn(), QHeaderView::Fixed);
    ui_->cxGrid1->setColumnWidth(model().tickColumn(), 41);
  }
  if (s >= 0) baseUi().ComboBox1->removeItem(s > a && a >= 0 ? s - 1 : s);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
  TPesquisaGlobalBase::showEvent(event);
  layoutGrid();
  if (event->spontaneous()) return;
  showing_ = true;
  guarded([this] {
    focusSearchOrGrid();
    ui_->chkInativos->setChecked(false);
    ui_->chkAtivos->setChecked(true);
    B_LocalizaClick();
  });
  showing_ = false;
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
  const TParametrosPesquisa& p = parametrosPesquisa;
  const bool activePanel = ui_->pnlAtivo->isVisibleTo(this);
  if (activePanel && !ui_->chkAtivos->isChecked() && !ui_->chkInativos->isChecked()) {
    ShowMessage(MessageKind::Information, tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    return;
  }
  {
    WaitCursor wait;
    // Rebuilt from the caller's statement: the ticks of the last opening go with it.
    QStringList lines = SearchStatement::wrapAliased(p.Sql);
    SearchStatement::replaceCondition(lines, conditionLine());
    if (activePanel) {
      if (ui_->chkAtivos->isChecked() && !ui_->chkInativos->isChecked())
        lines.append(QStringLiteral(" AND ") + p.nomeCampoAtivo + QStringLiteral(" = 1 "));
      else if (ui_->chkInativos->isChecked() && !ui_->chkAtivos->isChecked())
        lines.append(QStringLiteral(" AND ") + p.nomeCampoAtivo + QStringLiteral(" = 0 "));
      else
        lines.append(QString());
    }
    query().close();
    query().setSql(lines);
    reopen();
  }
  settleSearch();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::collect() {
  auto list = std::make_unique<QStringList>();
  const bool multiple = parametrosPesquisa.utilizaMultiplasSelecao;
  const int column = parametrosPesquisa.ResultField.toInt() - (multiple ? 0 : 1);
  valueAt(0, column);  // an index outside the result is an error, also for an empty one
  auto add = [&](int row) {
    if (query().cellValue(row, column).isNull()) return false;  // a null ends the list
    list->append(query().cellText(row, column));
    return true;
  };
  if (multiple) {
    if (query().recordCount() == 1) {
      add(0);
    } else {
      for (int row = 0; row < query().recordCount(); ++row)
        if (selColumn_ >= 0 && model().isTicked(row) && !add(row)) break;
    }
  } else if (query().recordCount() > 0) {
    const QModelIndex current = ui_->cxGrid1->currentIndex();
    add(current.isValid() ? current.row() : 0);
  }
  return list;
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
  if (query().recordCount() == 0) return;
  if (parametrosPesquisa.utilizaMultiplasSelecao) {
    const QModelIndex current = ui_->cxGrid1->currentIndex();
    model().setTicked(current.isValid() ? current.row() : 0, true);
  }
  baseUi().B_OK->click();
}

void TF_PesquisaGlobal5Report::tickEvery(Tick tick) {
  if (query().recordCount() == 0 || model().tickColumn() < 0) return;
  const QModelIndex remembered = ui_->cxGrid1->currentIndex();
  for (int row = 0; row < query().recordCount(); ++row) {
    bool value = tick == Tick::All;
    if (tick == Tick::Invert) value = !model().isTicked(row);
    model().setTicked(row, value);
  }
  if (remembered.isValid()) ui_->cxGrid1->setCurrentIndex(remembered);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { tickEvery(Tick::All); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { tickEvery(Tick::None); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { tickEvery(Tick::Invert); }

}
