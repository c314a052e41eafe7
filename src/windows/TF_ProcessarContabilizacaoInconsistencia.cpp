#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "ApplicationContext.h"
#include "UserLocale.h"
#include "ShortDateFormat.h"
#include "DataSource.h"
#include "EcdChecks.h"
#include "Dialogs.h"
#include "FindingsCsvExport.h"
#include "FindingsTable.h"
#include "GroupingGrid.h"
#include "HandlerGuard.h"
#include "ModalScope.h"
#include "GeneratedEntryTotals.h"
#include "InconsistencyReport.h"
#include "PostingPreview.h"
#include "PreviewCsvExport.h"
#include "PreviewReport.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ReportPrinter.h"
#include "U_TARVO.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QStandardPaths>
#include <QPrinter>
#include <QProgressDialog>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvo {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

constexpr int kDividerWidth = 8;
constexpr int kImprimeWidth = 65;

// The grid's columns, named as the grid's own columns always were.
QList<GridColumn> gridColumns() {
  QList<GridColumn> columns;
  for (const ReportColumn& c : FindingsTable::columns())
    columns.push_back({QStringLiteral("cxGrid1DBTableView1") + c.shownField(), c.shownField(), c.caption, c.gridWidth});
  return columns;
}

// "Total:" followed by the count with pt-BR thousands separators ("Total:1.234").
QString totalText(int rows) {
  return TF_ProcessarContabilizacaoInconsistencia::tr("Total:%1").arg(UserLocale::count(rows));
}

// Money as people read it in Brazil ("1.180,50"); sorting and grouping keep the number.
class AmountTableModel : public QueryTableModel {
public:
  AmountTableModel(Query& query, const QList<ReportColumn>& columns, QObject* parent)
      : QueryTableModel(query, gridColumnsOf(columns), parent) {
    for (const ReportColumn& c : columns) amount_.push_back(c.amount());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant value = QueryTableModel::data(index, role);
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && index.isValid() && amount_.value(index.column()) &&
        value.isValid() && !value.toString().isEmpty())
      return UserLocale::amount(QueryTableModel::data(index, SortRole).toDouble());
    return value;
  }
  static QList<GridColumn> gridColumnsOf(const QList<ReportColumn>& columns) {
    QList<GridColumn> grid;
    for (const ReportColumn& c : columns) grid.push_back({c.shownField(), c.shownField(), c.caption, c.gridWidth});
    return grid;
  }

private:
  QList<bool> amount_;
};

GroupingGrid* previewGrid(Query& query, const QList<ReportColumn>& columns, const QString& name, QWidget* parent,
                          QueryTableModel::RowColour colour = {}) {
  auto* model = new AmountTableModel(query, columns, parent);
  if (colour) model->setRowColour(std::move(colour));
  auto* grid = new GroupingGrid(model, QueryTableModel::SortRole, parent);
  grid->setObjectName(name);
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c].gridWidth > 0) grid->setColumnWidth(c, columns[c].gridWidth);
  return grid;
}

const QColor kUnbalancedColour(Qt::red);

}  // namespace

void Ui::TF_ProcessarContabilizacaoInconsistencia::setupUi(tarvo::TF_ProcessarContabilizacaoInconsistencia* form,
                                                           DataSource& findings) {
  using Form = tarvo::TF_ProcessarContabilizacaoInconsistencia;
  ToolButton1 = Form::makeToolBarDivider(QStringLiteral("ToolButton1"), kDividerWidth);
  form->addToolBarWidget(ToolButton1);
  B_Imprime =
      Form::makeToolButton(QStringLiteral("B_Imprime"), tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("&Imprime"),
                           tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Imprimir o relatório"), kImprimeWidth);
  form->addToolBarWidget(B_Imprime);

  const QList<GridColumn> columns = gridColumns();
  auto* model = new QueryTableModel(*findings.dataSet(), columns, form);
  QObject::connect(&findings, &DataSource::dataChanged, model, &QueryTableModel::refresh);
  cxGrid1 = new GroupingGrid(model, QueryTableModel::SortRole, form);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c].width > 0) cxGrid1->setColumnWidth(c, columns[c].width);
  cxGrid1->setFooterSummary(0, totalText);
  ExportarCSV =
      new QAction(tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Exportar para CSV..."), cxGrid1);
  ExportarCSV->setObjectName(QStringLiteral("ExportarCSV"));
  cxGrid1->addViewAction(ExportarCSV);
  // Fills the client area under the tool-bar strip.
  area = new QVBoxLayout(form);
  area->setContentsMargins(0, Form::kToolBarStripHeight, 0, 0);
  area->addWidget(cxGrid1);
}

void Ui::TF_ProcessarContabilizacaoInconsistencia::setupPreviewUi(tarvo::TF_ProcessarContabilizacaoInconsistencia* form,
                                                                  const PostingPreview& preview) {
  PageControl = new QTabWidget(form);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  area->removeWidget(cxGrid1);
  PageControl->addTab(cxGrid1, tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Inconsistências"));
  area->addWidget(PageControl);

  TS_Previa = new QWidget(PageControl);
  TS_Previa->setObjectName(QStringLiteral("TS_Previa"));
  auto* page = new QVBoxLayout(TS_Previa);
  if (!preview.caveat().isEmpty()) {
    // Read before the figures: they are not what a posting of this selection would commit.
    LB_AvisoPrevia = new QLabel(preview.caveat(), TS_Previa);
    LB_AvisoPrevia->setObjectName(QStringLiteral("LB_AvisoPrevia"));
    LB_AvisoPrevia->setWordWrap(true);
    QPalette red = LB_AvisoPrevia->palette();
    red.setColor(QPalette::WindowText, kUnbalancedColour);
    LB_AvisoPrevia->setPalette(red);
    page->addWidget(LB_AvisoPrevia);
  }
  cxGridPrevia = previewGrid(preview.accounts(), GeneratedEntryTotals::accountColumns(), QStringLiteral("cxGridPrevia"),
                             TS_Previa);
  cxGridPrevia->setFooterSummary(0, [](int rows) {
    return tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Contas:") + UserLocale::count(rows);
  });
  ExportarPreviaCSV =
      new QAction(tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Exportar para CSV..."), cxGridPrevia);
  ExportarPreviaCSV->setObjectName(QStringLiteral("ExportarPreviaCSV"));
  cxGridPrevia->addViewAction(ExportarPreviaCSV);
  page->addWidget(cxGridPrevia, 3);

  const EntryTotals& totals = preview.totals();
  LB_TotaisPrevia = new QLabel(tarvo::TF_ProcessarContabilizacaoInconsistencia::tr(
                                   "Total do movimento - Débito: %1   Crédito: %2   Saldo: %3   Partidas: %4")
                                   .arg(UserLocale::amount(totals.debit()), UserLocale::amount(totals.credit()),
                                        UserLocale::amount(totals.net()), UserLocale::count(totals.lines)),
                               TS_Previa);
  LB_TotaisPrevia->setObjectName(QStringLiteral("LB_TotaisPrevia"));
  page->addWidget(LB_TotaisPrevia);
  LB_Desbalanceados = new QLabel(tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Lançamentos desbalanceados: %1")
                                     .arg(UserLocale::count(totals.unbalanced)),
                                 TS_Previa);
  LB_Desbalanceados->setObjectName(QStringLiteral("LB_Desbalanceados"));
  page->addWidget(LB_Desbalanceados);
  if (totals.unbalanced > 0) {
    // A warning, not a refusal: the routine is the ERP's; the user decides.
    QPalette red = LB_Desbalanceados->palette();
    red.setColor(QPalette::WindowText, kUnbalancedColour);
    LB_Desbalanceados->setPalette(red);
    cxGridDesbalanceados =
        previewGrid(preview.unbalanced(), GeneratedEntryTotals::unbalancedColumns(),
                    QStringLiteral("cxGridDesbalanceados"), TS_Previa, [](int) { return kUnbalancedColour; });
    page->addWidget(cxGridDesbalanceados, 1);
  }
  if (const std::shared_ptr<const EcdChecks>& checks = preview.ecdChecks()) setupEcdUi(TS_Previa, *page, *checks);
  PageControl->addTab(TS_Previa, tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Prévia do movimento"));
}

// The bookkeeping checks under the preview: what a check found, and which entries, in red.
void Ui::TF_ProcessarContabilizacaoInconsistencia::setupEcdUi(QWidget* tab, QVBoxLayout& page,
                                                              const EcdChecks& checks) {
  LB_PreValidacaoECD = new QLabel(tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Pré-validação ECD"), tab);
  LB_PreValidacaoECD->setObjectName(QStringLiteral("LB_PreValidacaoECD"));
  QFont bold = LB_PreValidacaoECD->font();
  bold.setBold(true);
  LB_PreValidacaoECD->setFont(bold);
  page.addWidget(LB_PreValidacaoECD);

  const QList<EcdChecks::Check>& list = checks.checks();
  cxGridECD = new QTableWidget(int(list.size()), 4, tab);
  cxGridECD->setObjectName(QStringLiteral("cxGridECD"));
  cxGridECD->setHorizontalHeaderLabels(
      {tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Regra"),
       tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Severidade"),
       tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Lançamentos"),
       tarvo::TF_ProcessarContabilizacaoInconsistencia::tr("Lançamentos encontrados")});
  cxGridECD->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGridECD->verticalHeader()->hide();
  cxGridECD->horizontalHeader()->setStretchLastSection(true);
  cxGridECD->setColumnWidth(0, 330);
  cxGridECD->setColumnWidth(1, 80);
  cxGridECD->setColumnWidth(2, 85);
  for (int row = 0; row < list.size(); ++row) {
    const EcdChecks::Check& c = list[row];
    QStringList entries;
    for (qint64 e : c.entries) entries << QString::number(e);
    if (c.count > c.entries.size()) entries << QStringLiteral("...");
    auto* count = new QTableWidgetItem(UserLocale::count(c.count));
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* found = new QTableWidgetItem(entries.join(QStringLiteral(", ")));
    if (c.count > 0) {
      count->setForeground(kUnbalancedColour);
      found->setForeground(kUnbalancedColour);
    }
    cxGridECD->setItem(row, 0, new QTableWidgetItem(EcdChecks::caption(c)));
    cxGridECD->setItem(row, 1, new QTableWidgetItem(EcdChecks::severityCaption(c.severity)));
    cxGridECD->setItem(row, 2, count);
    cxGridECD->setItem(row, 3, found);
  }
  page.addWidget(cxGridECD, 1);
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()) {
  setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
  setWindowTitle(tr("Inconsistências Contábeis"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  resize(kClientWidth, kClientHeight);
  // The query is open as soon as the window exists: a failure here reaches the caller.
  Q_Inconsistencia = std::make_unique<Query>(QStringLiteral("Data_Base"));
  Q_Inconsistencia->setSql(FindingsTable::statementLines());
  Q_Inconsistencia->open();
  DS_Inconsistencia = new DataSource(Q_Inconsistencia.get(), this);
  DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
  ui_->setupUi(this, *DS_Inconsistencia);
  connectGuarded(ui_->B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
  connectGuarded(ui_->ExportarCSV, &QAction::triggered, this, [this](bool) { exportCsv(CsvExport::Findings); });
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  // The grids read the queries' results (the preview's too): they go first.
  // With a preview, the findings' grid is one of PageControl's pages and goes with it.
  if (ui_->PageControl) ui_->cxGrid1 = nullptr;
  delete ui_->PageControl;
  ui_->PageControl = nullptr;
  delete ui_->cxGrid1;
  ui_->cxGrid1 = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::setPreview(std::shared_ptr<const PostingPreview> preview) {
  if (!preview || !preview->hasTables() || ui_->PageControl) return;
  preview_ = std::move(preview);
  ui_->setupPreviewUi(this, *preview_);
  connectGuarded(ui_->ExportarPreviaCSV, &QAction::triggered, this, [this](bool) { exportCsv(CsvExport::Preview); });
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
  TF_Single_Form5::FormCreate();
  sEmpresaContabil = NomeEmpresa(EmpresaAtual());
  sPeriodoContabil = ShortDateFormat::format(DataHoraServidor().date()) + tr(" a ") +
                     ShortDateFormat::format(DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::reopen() {
  Q_Inconsistencia->close();
  Q_Inconsistencia->open();
  DS_Inconsistencia->refresh();
}

int TF_ProcessarContabilizacaoInconsistencia::rowCount() const { return Q_Inconsistencia->recordCount(); }

void TF_ProcessarContabilizacaoInconsistencia::showEvent(QShowEvent* event) {
  // The callers reopen the query before showing: the grid reads it anew.
  if (!event->spontaneous()) guarded([this] { DS_Inconsistencia->refresh(); });
  TF_Single_Form5::showEvent(event);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(InconsistencyReport& report) const {
  report.pplbEmpresa = sEmpresaContabil;
  report.pplbPeriodo = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::exportCsv(CsvExport what) {
  const bool previewRows = what == CsvExport::Preview;
  if (previewRows && !preview_) return;
  // The grid may be filtered; the file always takes every row, and says so.
  const QString caption = previewRows
                              ? tr("Exportar para CSV - todas as %1 conta(s) da prévia, sem os filtros da grade")
                                    .arg(UserLocale::count(preview_->accounts().recordCount()))
                              : tr("Exportar para CSV - todas as %1 linha(s) da consulta, sem os filtros da grade")
                                    .arg(UserLocale::count(Q_Inconsistencia->recordCount()));
  const QString fileName = previewRows ? QStringLiteral("PreviaMovimento.csv") : QStringLiteral("Inconsistencias.csv");
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  const QString path = Dialogs::current().saveFileName(this, caption, QDir(folder).filePath(fileName),
                                                       tr("Arquivos CSV (*.csv);;Todos os arquivos (*)"));
  if (path.isEmpty()) return;
  int written = 0;
  try {
    const WaitCursor wait;
    written =
        previewRows ? PreviewCsvExport::write(*preview_, path) : FindingsCsvExport::write(*Q_Inconsistencia, path);
  } catch (const std::runtime_error& e) {
    ShowMessage(MessageKind::Error, QString::fromUtf8(e.what()));
    return;
  }
  ShowMessage(
      MessageKind::Information,
      tr("%1 linha(s) exportada(s) para \"%2\".").arg(UserLocale::count(written), QDir::toNativeSeparators(path)));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  // The report of the tab in view: never something other than what the user looks at.
  if (ui_->PageControl && ui_->PageControl->currentWidget() == ui_->TS_Previa && preview_) {
    PreviewReport Relatorio(preview_->accounts(), &preview_->unbalanced(), preview_->totals());
    Relatorio.ecdChecks = preview_->ecdChecks().get();
    Relatorio.beforePrint = [this](PreviewReport& r) {
      r.pplbEmpresa = sEmpresaContabil;
      r.pplbPeriodo = sPeriodoContabil;
    };
    printReport(Relatorio, PreviewReport::fontProblem());
    return;
  }
  InconsistencyReport Relatorio(*Q_Inconsistencia);
  Relatorio.beforePrint = [this](InconsistencyReport& r) { RelatorioBeforePrint(r); };
  printReport(Relatorio, InconsistencyReport::fontProblem());
}

void TF_ProcessarContabilizacaoInconsistencia::printReport(BandedReport& Relatorio, const QString& fontProblem) {
  // Said before the print dialog: without its fonts the report would come out as boxes.
  if (!fontProblem.isEmpty()) {
    ShowMessage(MessageKind::Error, fontProblem);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  ReportPrinter::setUp(printer, Relatorio);
  if (Dialogs::current().printDialog(printer) != ModalResult::Ok) return;

  QProgressDialog cancel(tr("Imprimindo..."), tr("Cancelar"), 0, 0, this);
  cancel.setObjectName(QStringLiteral("CancelPrinting"));
  cancel.setWindowTitle(tr("Impressão"));
  cancel.setWindowModality(Qt::WindowModal);
  cancel.setMinimumDuration(0);
  ApplicationContext::prepareWindow(&cancel);
  cancel.show();
  Relatorio.pagePrinted = [&cancel](int pages) {
    cancel.setLabelText(tr("Imprimindo página %1...").arg(pages + 1));
    QCoreApplication::processEvents();
    return !cancel.wasCanceled();
  };
  try {
    const ModalScope onStack(ModalScope::Kind::Printing);
    ReportPrinter::print(Relatorio, printer);
  } catch (const std::runtime_error& e) {
    cancel.close();
    ShowMessage(MessageKind::Error, QString::fromUtf8(e.what()));
  }
}

}  // namespace tarvo
