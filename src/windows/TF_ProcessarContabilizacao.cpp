#include "TF_ProcessarContabilizacao.h"

#include "DBLookupComboBox.h"
#include "DataSource.h"
#include "DateEdit.h"
#include "Dialogs.h"
#include "FindingsViewer.h"
#include "GuiStatementWait.h"
#include "HandlerGuard.h"
#include "InconsistencyViewerWindow.h"
#include "PostingPipeline.h"
#include "PostingSelectionService.h"
#include "TF_HistoricoProcessamentos.h"
#include "Query.h"
#include "SelectionError.h"
#include "U_TARVO.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"
#include "WindowStyle.h"

#include <QApplication>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>

namespace tarvo {

TF_ProcessarContabilizacao* F_ProcessarContabilizacao = nullptr;

namespace {

constexpr int kLabelRight = 71;
constexpr int kBoxLeft = 76;
constexpr int kRowHeight = 21;
constexpr int kCompanyTop = 75;
constexpr int kBranchTop = 98;
constexpr int kPeriodTop = 121;
constexpr int kOriginTop = 144;
constexpr int kEndDateLeft = 219;
constexpr int kWideBoxWidth = 310;
constexpr int kOriginBoxWidth = 189;
constexpr int kDateEditWidth = 140;
constexpr int kDividerWidth = 8;
constexpr int kProcessarWidth = 65;
constexpr int kInconsistenciaWidth = 94;
constexpr int kHistoricoWidth = 70;

// The "<Todas>" entry of the origin list.
constexpr double kAll = 0;

// Raised when a selection is read from a closed or empty list (after a new DBSync, say).
constexpr const char* kNoCompany =
    "Nenhuma empresa selecionada: a lista de empresas está fechada ou vazia. "
    "Feche a janela e abra-a novamente.";
constexpr const char* kNoCompanyChosen = "Nenhuma empresa selecionada: escolha uma empresa na lista de empresas.";
constexpr const char* kNoBranch =
    "Nenhuma filial selecionada: a lista de filiais está fechada ou vazia. "
    "Feche a janela e abra-a novamente.";
constexpr const char* kNoOrigin =
    "Nenhuma origem selecionada: a lista de origens está fechada ou vazia. "
    "Feche a janela e abra-a novamente.";

QLabel* makeRowLabel(QWidget* form, const char* name, int top) {
  auto* label = new QLabel(form);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(0, top, kLabelRight, kRowHeight);
  return label;
}

DBLookupComboBox* makeLookupBox(QWidget* form, const char* name, DataSource* list, const QString& keyField,
                                const QString& listField, int left, int top, int width) {
  auto* box = new DBLookupComboBox(form);
  box->setObjectName(QString::fromLatin1(name));
  box->setKeyField(keyField);
  box->setListField(listField);
  box->setListSource(list);
  box->setGeometry(left, top, width, kRowHeight);
  return box;
}

DateEdit* makeDateEdit(QWidget* form, const char* name, int left, int top) {
  auto* edit = new DateEdit(form);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, kDateEditWidth, kRowHeight);
  return edit;
}

}  // namespace

void Ui::TF_ProcessarContabilizacao::setupUi(tarvo::TF_ProcessarContabilizacao* form, DataSource* companies,
                                             DataSource* branches, DataSource* origins) {
  using Form = tarvo::TF_ProcessarContabilizacao;
  ToolButton1 = Form::makeToolBarDivider(QStringLiteral("ToolButton1"), kDividerWidth);
  form->addToolBarWidget(ToolButton1);
  b_processar = Form::makeToolButton(QStringLiteral("b_processar"), QString(), QString(), kProcessarWidth);
  form->addToolBarWidget(b_processar);
  ToolButton2 = Form::makeToolBarDivider(QStringLiteral("ToolButton2"), kDividerWidth);
  form->addToolBarWidget(ToolButton2);
  b_inconsitencia = Form::makeToolButton(QStringLiteral("b_inconsitencia"), QString(), QString(), kInconsistenciaWidth);
  form->addToolBarWidget(b_inconsitencia);
  ToolButton3 = Form::makeToolBarDivider(QStringLiteral("ToolButton3"), kDividerWidth);
  form->addToolBarWidget(ToolButton3);
  b_historico = Form::makeToolButton(QStringLiteral("b_historico"), QString(), QString(), kHistoricoWidth);
  form->addToolBarWidget(b_historico);

  Label1 = makeRowLabel(form, "Label1", kCompanyTop);
  DBLookupComboBox1 = makeLookupBox(form, "DBLookupComboBox1", companies, QStringLiteral("CODIGO_EMPRESA"),
                                    QStringLiteral("EMPRESA"), kBoxLeft, kCompanyTop, kWideBoxWidth);
  Label21 = makeRowLabel(form, "Label21", kPeriodTop);
  Label2 = makeRowLabel(form, "Label2", kBranchTop);
  DBLookupComboBox2 = makeLookupBox(form, "DBLookupComboBox2", branches, QStringLiteral("ID_FILIAL"),
                                    QStringLiteral("RAZAO_SOCIAL"), kBoxLeft, kBranchTop, kWideBoxWidth);
  Label3 = makeRowLabel(form, "Label3", kOriginTop);
  DBLookupComboBox3 = makeLookupBox(form, "DBLookupComboBox3", origins, QStringLiteral("ORIGEM"),
                                    QStringLiteral("DESCRICAO"), kBoxLeft, kOriginTop, kOriginBoxWidth);
  AdrockDateTimeEdit1 = makeDateEdit(form, "AdrockDateTimeEdit1", kBoxLeft, kPeriodTop);
  AdrockDateTimeEdit2 = makeDateEdit(form, "AdrockDateTimeEdit2", kEndDateLeft, kPeriodTop);

  QWidget::setTabOrder(DBLookupComboBox1, DBLookupComboBox2);
  QWidget::setTabOrder(DBLookupComboBox2, AdrockDateTimeEdit1);
  QWidget::setTabOrder(AdrockDateTimeEdit1, AdrockDateTimeEdit2);
  QWidget::setTabOrder(AdrockDateTimeEdit2, DBLookupComboBox3);
}

void TF_ProcessarContabilizacao::buildQueries() {
  Q_Empresa = std::make_unique<Query>(QStringLiteral("Data_Base"));
  Q_Empresa->setSql(PostingSelectionService::companiesStatement());
  DSEmpresa = new DataSource(Q_Empresa.get(), this);
  DSEmpresa->setObjectName(QStringLiteral("DSEmpresa"));

  Q_Filial = std::make_unique<Query>(QStringLiteral("Data_Base"));
  Q_Filial->setSql(PostingSelectionService::branchesStatement());
  DSFilial = new DataSource(Q_Filial.get(), this);
  DSFilial->setObjectName(QStringLiteral("DSFilial"));

  Q_Origem = std::make_unique<Query>(QStringLiteral("Data_Base"));
  Q_Origem->setSql(PostingSelectionService::originsStatement());
  DSOrigem = new DataSource(Q_Origem.get(), this);
  DSOrigem->setObjectName(QStringLiteral("DSOrigem"));
}

TF_ProcessarContabilizacao::TF_ProcessarContabilizacao(QWidget* parent)
    : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_ProcessarContabilizacao>()) {
  setObjectName(QStringLiteral("F_ProcessarContabilizacao"));
  buildQueries();
  ui_->setupUi(this, DSEmpresa, DSFilial, DSOrigem);
  connectGuarded(ui_->b_processar, &QToolButton::clicked, this, [this](bool) { b_processarClick(); });
  connectGuarded(ui_->b_inconsitencia, &QToolButton::clicked, this, [this](bool) { b_inconsitenciaClick(); });
  connectGuarded(ui_->b_historico, &QToolButton::clicked, this, [this](bool) { b_historicoClick(); });
  connectGuarded(ui_->DBLookupComboBox1, &DBLookupComboBox::closeUp, this, [this] { DBLookupComboBox1CloseUp(); });
  connectGuarded(ui_->DBLookupComboBox1, &DBLookupComboBox::exited, this, [this] {
    // Left as the click's input ends: a failure here (already shown) ends the click too.
    inputFailed_ = true;
    DBLookupComboBox1CloseUp();
    inputFailed_ = false;
  });
  retranslate();
  F_ProcessarContabilizacao = this;
}

TF_ProcessarContabilizacao::~TF_ProcessarContabilizacao() {
  if (F_ProcessarContabilizacao == this) F_ProcessarContabilizacao = nullptr;
}

// Every text of the window, in the language of the moment.
void TF_ProcessarContabilizacao::retranslate() {
  setWindowTitle(tr("Processar Contabilização"));
  ui_->b_processar->setText(tr("&Processar"));
  ui_->b_processar->setToolTip(tr("Processar a contabilização"));
  ui_->b_inconsitencia->setText(tr("&Inconsistências"));
  ui_->b_inconsitencia->setToolTip(tr("Verificar inconsistências"));
  ui_->b_historico->setText(tr("&Histórico"));
  ui_->b_historico->setToolTip(tr("Processamentos da empresa e desfazimento"));
  ui_->Label1->setText(tr("Empresa"));
  ui_->Label21->setText(tr("Período"));
  ui_->Label2->setText(tr("Filial"));
  ui_->Label3->setText(tr("Origem"));
}

void TF_ProcessarContabilizacao::changeEvent(QEvent* event) {
  TF_Single_Form5::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslate(); });
}

void TF_ProcessarContabilizacao::FormCreate() {
  TF_Single_Form5::FormCreate();
  V_EstruturaPlanoContaValida = 0;
}

void TF_ProcessarContabilizacao::showEvent(QShowEvent* event) {
  TF_Single_Form5::showEvent(event);
  if (!event->spontaneous()) guarded([this] { FormShow(); });
}

// The data source tells the boxes when the list closes and when it opens again.
void TF_ProcessarContabilizacao::reopenList(Query& query) {
  query.close();
  query.open();
}

void TF_ProcessarContabilizacao::FormShow() {
  reopenList(*Q_Empresa);
  reopenList(*Q_Origem);
  ui_->DBLookupComboBox3->setKeyValue(kAll);
  const QDate today = QDate::currentDate();
  ui_->AdrockDateTimeEdit1->setDate(today);
  ui_->AdrockDateTimeEdit2->setDate(today);
  preselectCompany();
}

void TF_ProcessarContabilizacao::preselectCompany() {
  const std::optional<double> company = selectionService().preselectedCompany(EmpresaAtual());
  if (!company) return;  // no company box choice and no branch list
  ui_->DBLookupComboBox1->setKeyValue(*company);
  DBLookupComboBox1CloseUp();
}

// The company change: reload the branch list and decide whether the branch box is locked.
// A blank company box (the session's company is not in the list, say) is no choice: it loads
// no branch list, so that neither operation runs until the user picks a company.
void TF_ProcessarContabilizacao::DBLookupComboBox1CloseUp() {
  if (companyBoxBlank()) {
    unloadBranchList();
    return;
  }
  const double company = companyCode();
  Q_Filial->setFloat(QStringLiteral("CODIGO_EMPRESA"), company);
  reopenList(*Q_Filial);
  Q_Filial->first();
  const PostingSelectionService::BranchChoice branch =
      PostingSelectionService::branchChoice(EmpresaColigada(company), *Q_Filial);
  if (branch.locked) {
    ui_->DBLookupComboBox2->setEnabled(false);
    ui_->DBLookupComboBox2->setBoxColour(WindowStyle::inactiveBorder());
  } else {
    unlockBranchBox();
  }
  ui_->DBLookupComboBox2->setKeyValue(branch.key);
}

// The list has rows, and the box shows none of them.
bool TF_ProcessarContabilizacao::companyBoxBlank() const {
  return Q_Empresa->isOpen() && !Q_Empresa->isEmpty() && !ui_->DBLookupComboBox1->hasChoice();
}

void TF_ProcessarContabilizacao::unloadBranchList() {
  Q_Filial->close();
  ui_->DBLookupComboBox2->setKeyValue(QVariant());
  unlockBranchBox();
}

void TF_ProcessarContabilizacao::unlockBranchBox() {
  ui_->DBLookupComboBox2->setEnabled(true);
  ui_->DBLookupComboBox2->setBoxColour(QApplication::palette().color(QPalette::Base));
}

bool TF_ProcessarContabilizacao::EmpresaColigada(double codigoEmpresa) {
  return selectionService().isAssociatedCompany(codigoEmpresa);
}

PostingSelectionService TF_ProcessarContabilizacao::selectionService() const {
  return PostingSelectionService(Q_Empresa->database());
}

// Both operations read the selection once, as it stands when the focused control has finished
// its input; their own messages end them (the outcome needs no further step here). Each runs
// under the scope lock and leaves a run record.
void TF_ProcessarContabilizacao::b_processarClick() {
  if (!finishInput()) return;
  const std::optional<PostingSelection> chosen = selection();
  pipeline().post(chosen);
}

void TF_ProcessarContabilizacao::b_inconsitenciaClick() {
  if (!finishInput()) return;
  const std::optional<PostingSelection> chosen = selection();
  pipeline().simulate(chosen);
}

// The runs of the company the box shows; without one there is no company to list.
void TF_ProcessarContabilizacao::b_historicoClick() {
  finishInput();
  if (!ui_->DBLookupComboBox1->hasChoice()) {
    notify(Notice::Error, tr("Escolha a empresa para ver os seus processamentos."));
    focus(Field::Company);
    return;
  }
  TF_HistoricoProcessamentos history(Q_Empresa->database(), companyCode(), companyText(), this);
  Dialogs::current().showModal(&history);
}

PostingPipeline TF_ProcessarContabilizacao::pipeline() {
  return PostingPipeline(Q_Empresa->database(), *this, V_EstruturaPlanoContaValida,
                         PostingPipeline::Recording{QStringLiteral("tarvo-ctb"), PostingPipeline::localWorkstation()});
}

// Clears the active control: a typed date becomes the editor's value, leaving the company
// box runs the company change. False when that change failed (a lost connection, say): its
// error was shown, and the selection it left (no branch list) is not the user's.
bool TF_ProcessarContabilizacao::finishInput() {
  inputFailed_ = false;
  if (QWidget* active = focusWidget()) active->clearFocus();
  return !inputFailed_;
}

// Loaded for the company the box shows, with a branch chosen in it.
bool TF_ProcessarContabilizacao::branchListLoaded() const {
  return ui_->DBLookupComboBox1->hasChoice() && Q_Filial->isOpen() && !Q_Filial->isEmpty() &&
         ui_->DBLookupComboBox2->hasChoice();
}

// Nothing is selected while there is no branch list: no branch key, and none may stand for all.
std::optional<PostingSelection> TF_ProcessarContabilizacao::selection() const {
  if (!branchListLoaded()) return std::nullopt;
  PostingSelection s;
  s.companyCode = companyCode();
  s.companyText = companyText();
  s.branchKey = branchKey();
  s.origin = origin();
  s.startDate = startDate();
  s.endDate = endDate();
  return s;
}

void TF_ProcessarContabilizacao::notify(Notice kind, const QString& text) {
  ShowMessage(kind == Notice::Error ? MessageKind::Error : MessageKind::Information, text);
}

bool TF_ProcessarContabilizacao::confirm(const QString& text) {
  return ShowMessage(MessageKind::Information, text, MessageButtons::YesNo) == ModalResult::Yes;
}

void TF_ProcessarContabilizacao::focus(Field field) {
  QWidget* target = field == Field::StartDate ? static_cast<QWidget*>(ui_->AdrockDateTimeEdit1)
                                              : static_cast<QWidget*>(ui_->DBLookupComboBox1);
  target->setFocus(Qt::OtherFocusReason);
}

void TF_ProcessarContabilizacao::validateChartStructure(double companyCode) {
  std::unique_ptr<TF_ValidacaoEstruturaPlanoContas> validation(
      CreateForm<TF_ValidacaoEstruturaPlanoContas>(companyCode));
  Dialogs::current().showModal(validation.get());
}

std::unique_ptr<FindingsViewer> TF_ProcessarContabilizacao::createFindingsViewer() {
  return std::make_unique<InconsistencyViewerWindow>();
}

void TF_ProcessarContabilizacao::setBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// The run's long statements keep this window painting and can be cancelled from the
// progress window.
std::unique_ptr<StatementWait> TF_ProcessarContabilizacao::statementWait(const QString& activity) {
  return std::make_unique<GuiStatementWait>(this, activity);
}

const Query& TF_ProcessarContabilizacao::listWithRows(const Query& list, const char* missingSelection) {
  if (!list.isOpen() || list.isEmpty()) throw SelectionError(missingSelection);
  return list;
}

// The current row of the list is the company only while the box shows it: a blank box
// leaves the current row wherever it was (the first row, after opening).
const Query& TF_ProcessarContabilizacao::chosenCompany() const {
  const Query& list = listWithRows(*Q_Empresa, kNoCompany);
  if (!ui_->DBLookupComboBox1->hasChoice()) throw SelectionError(kNoCompanyChosen);
  return list;
}

double TF_ProcessarContabilizacao::companyCode() const {
  return chosenCompany().field(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

QString TF_ProcessarContabilizacao::companyText() const {
  return chosenCompany().field(QStringLiteral("EMPRESA")).asString();
}

double TF_ProcessarContabilizacao::branchKey() const {
  listWithRows(*Q_Filial, kNoBranch);
  if (!ui_->DBLookupComboBox2->hasChoice()) throw SelectionError(kNoBranch);
  return ui_->DBLookupComboBox2->keyValue().toDouble();
}

double TF_ProcessarContabilizacao::origin() const {
  return listWithRows(*Q_Origem, kNoOrigin).field(QStringLiteral("ORIGEM")).asFloat();
}

std::optional<QDate> TF_ProcessarContabilizacao::startDate() const { return ui_->AdrockDateTimeEdit1->date(); }

std::optional<QDate> TF_ProcessarContabilizacao::endDate() const { return ui_->AdrockDateTimeEdit2->date(); }

}
