#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "ApplicationContext.h"
#include "BrazilianLocale.h"
#include "ShortDateFormat.h"
#include "DataSource.h"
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

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QStandardPaths>
#include <QPrinter>
#include <QProgressDialog>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tarvo {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

constexpr int kDividerWidth = 8;
constexpr int kImprimeWidth = 65;

// The grid's columns, named as the grid's own columns always were.
QList<GridColumn> gridColumns() {
  QList<GridColumn> columns;
  for (const FindingsColumn& c : FindingsTable::columns())
    columns.push_back({QStringLiteral("cxGrid1DBTableView1") + c.gridField, c.gridField, c.caption, c.gridWidth});
  return columns;
}

// "Total:" followed by the count with pt-BR thousands separators ("Total:1.234").
QString totalText(int rows) {
  return TF_ProcessarContabilizacaoInconsistencia::tr("Total:%1").arg(BrazilianLocale::count(rows));
}

// Money as people read it in Brazil ("1.180,50"); sorting and grouping keep the number.
class AmountTableModel : public QueryTableModel {
public:
  AmountTableModel(Query& query, const QList<EntryTotalsColumn>& columns, QObject* parent)
      : QueryTableModel(query, gridColumnsOf(columns), parent) {
    for (const EntryTotalsColumn& c : columns) amount_.push_back(c.amount);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant value = QueryTableModel::data(index, role);
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && index.isValid() && amount_.value(index.column()) &&
        value.isValid() && !value.toString().isEmpty())
      return BrazilianLocale::amount(QueryTableModel::data(index, SortRole).toDouble());
    return value;
  }
  static QList<GridColumn> gridColumnsOf(const QList<EntryTotalsColumn>& columns) {
    QList<GridColumn> grid;
    for (const EntryTotalsColumn& c : columns) grid.push_back({c.field, c.field, c.caption, c.gridWidth});
    return grid;
  }

private:
  QList<bool> amount_;
};

GroupingGrid* previewGrid(Query& query, const QList<EntryTotalsColumn>& columns, const QString& name, QWidget* parent,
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

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
  setWindowTitle(tr("Inconsistências Contábeis"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  resize(kClientWidth, kClientHeight);
  buildToolBarButtons();
  // The query is open as soon as the window exists: a failure here reaches the caller.
  Q_Inconsistencia = std::make_unique<Query>(QStringLiteral("Data_Base"));
  Q_Inconsistencia->setSql(FindingsTable::statementLines());
  Q_Inconsistencia->open();
  DS_Inconsistencia = new DataSource(Q_Inconsistencia.get(), this);
  DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
  buildGrid();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  // The grids read the queries' results (the preview's too): they go first.
  // With a preview, the findings' grid is one of PageControl's pages and goes with it.
  if (PageControl) cxGrid1 = nullptr;
  delete PageControl;
  PageControl = nullptr;
  delete cxGrid1;
  cxGrid1 = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::buildToolBarButtons() {
  ToolButton1 = makeToolBarDivider(QStringLiteral("ToolButton1"), kDividerWidth);
  addToolBarWidget(ToolButton1);
  B_Imprime = makeToolButton(QStringLiteral("B_Imprime"), tr("&Imprime"), tr("Imprimir o relatório"),
                             kImprimeWidth);
  addToolBarWidget(B_Imprime);
  connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid() {
  const QList<GridColumn> columns = gridColumns();
  auto* model = new QueryTableModel(*Q_Inconsistencia, columns, this);
  cxGrid1 = new GroupingGrid(model, QueryTableModel::SortRole, this);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c].width > 0) cxGrid1->setColumnWidth(c, columns[c].width);
  cxGrid1->setFooterSummary(0, totalText);
  connect(DS_Inconsistencia, &DataSource::dataChanged, model, &QueryTableModel::refresh);
  ExportarCSV = new QAction(tr("Exportar para CSV..."), cxGrid1->view());
  ExportarCSV->setObjectName(QStringLiteral("ExportarCSV"));
  cxGrid1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
  cxGrid1->view()->addAction(ExportarCSV);
  connectGuarded(ExportarCSV, &QAction::triggered, this, [this](bool) { ExportarCSVClick(); });
  // Fills the client area under the tool-bar strip.
  area_ = new QVBoxLayout(this);
  area_->setContentsMargins(0, kToolBarStripHeight, 0, 0);
  area_->addWidget(cxGrid1);
}

void TF_ProcessarContabilizacaoInconsistencia::setPreview(std::shared_ptr<const PostingPreview> preview) {
  if (!preview || !preview->hasTables() || PageControl) return;
  preview_ = std::move(preview);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  area_->removeWidget(cxGrid1);
  PageControl->addTab(cxGrid1, tr("Inconsistências"));
  area_->addWidget(PageControl);

  TS_Previa = new QWidget(PageControl);
  TS_Previa->setObjectName(QStringLiteral("TS_Previa"));
  auto* page = new QVBoxLayout(TS_Previa);
  cxGridPrevia = previewGrid(preview_->accounts(), GeneratedEntryTotals::accountColumns(),
                             QStringLiteral("cxGridPrevia"), TS_Previa);
  cxGridPrevia->setFooterSummary(0, [](int rows) {
    return tr("Contas:") + BrazilianLocale::count(rows);
  });
  ExportarPreviaCSV = new QAction(tr("Exportar para CSV..."), cxGridPrevia->view());
  ExportarPreviaCSV->setObjectName(QStringLiteral("ExportarPreviaCSV"));
  cxGridPrevia->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
  cxGridPrevia->view()->addAction(ExportarPreviaCSV);
  connectGuarded(ExportarPreviaCSV, &QAction::triggered, this, [this](bool) { ExportarPreviaCSVClick(); });
  page->addWidget(cxGridPrevia, 3);

  const EntryTotals& totals = preview_->totals();
  LB_TotaisPrevia = new QLabel(tr("Total do movimento - Débito: %1   Crédito: %2   Saldo: %3   Partidas: %4")
                                   .arg(BrazilianLocale::amount(totals.debit()), BrazilianLocale::amount(totals.credit()),
                                        BrazilianLocale::amount(totals.net()), BrazilianLocale::count(totals.lines)),
                               TS_Previa);
  LB_TotaisPrevia->setObjectName(QStringLiteral("LB_TotaisPrevia"));
  page->addWidget(LB_TotaisPrevia);
  LB_Desbalanceados = new QLabel(tr("Lançamentos desbalanceados: %1").arg(BrazilianLocale::count(totals.unbalanced)),
                                 TS_Previa);
  LB_Desbalanceados->setObjectName(QStringLiteral("LB_Desbalanceados"));
  page->addWidget(LB_Desbalanceados);
  if (totals.unbalanced > 0) {
    // A warning, not a refusal: the routine is the ERP's; the user decides.
    QPalette red = LB_Desbalanceados->palette();
    red.setColor(QPalette::WindowText, kUnbalancedColour);
    LB_Desbalanceados->setPalette(red);
    cxGridDesbalanceados = previewGrid(preview_->unbalanced(), GeneratedEntryTotals::unbalancedColumns(),
                                       QStringLiteral("cxGridDesbalanceados"), TS_Previa,
                                       [](int) { return kUnbalancedColour; });
    page->addWidget(cxGridDesbalanceados, 1);
  }
  PageControl->addTab(TS_Previa, tr("Prévia do movimento"));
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

void TF_ProcessarContabilizacaoInconsistencia::showEvent(QShowEvent* event) {
  // The callers reopen the query before showing: the grid reads it anew.
  if (!event->spontaneous()) guarded([this] { DS_Inconsistencia->refresh(); });
  TF_Single_Form5::showEvent(event);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(InconsistencyReport& report) const {
  report.pplbEmpresa = sEmpresaContabil;
  report.pplbPeriodo = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::ExportarCSVClick() {
  // The grid may be filtered; the file always takes every row of the query, and says so.
  const QString caption = tr("Exportar para CSV - todas as %1 linha(s) da consulta, sem os filtros da grade")
                              .arg(BrazilianLocale::count(Q_Inconsistencia->recordCount()));
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  const QString path = Dialogs::current().saveFileName(this, caption, QDir(folder).filePath(QStringLiteral("Inconsistencias.csv")),
                                                       tr("Arquivos CSV (*.csv);;Todos os arquivos (*)"));
  if (path.isEmpty()) return;
  int written = 0;
  try {
    written = FindingsCsvExport::write(*Q_Inconsistencia, path);
  } catch (const std::runtime_error& e) {
    ShowMessage(MessageKind::Error, QString::fromUtf8(e.what()));
    return;
  }
  ShowMessage(MessageKind::Information,
              tr("%1 linha(s) exportada(s) para \"%2\".").arg(BrazilianLocale::count(written), QDir::toNativeSeparators(path)));
}

void TF_ProcessarContabilizacaoInconsistencia::ExportarPreviaCSVClick() {
  if (!preview_) return;
  const QString caption = tr("Exportar para CSV - todas as %1 conta(s) da prévia, sem os filtros da grade")
                              .arg(BrazilianLocale::count(preview_->accounts().recordCount()));
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  const QString path = Dialogs::current().saveFileName(this, caption, QDir(folder).filePath(QStringLiteral("PreviaMovimento.csv")),
                                                       tr("Arquivos CSV (*.csv);;Todos os arquivos (*)"));
  if (path.isEmpty()) return;
  int written = 0;
  try {
    written = PreviewCsvExport::write(*preview_, path);
  } catch (const std::runtime_error& e) {
    ShowMessage(MessageKind::Error, QString::fromUtf8(e.what()));
    return;
  }
  ShowMessage(MessageKind::Information,
              tr("%1 linha(s) exportada(s) para \"%2\".").arg(BrazilianLocale::count(written), QDir::toNativeSeparators(path)));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  // The report of the tab in view: never something other than what the user looks at.
  if (PageControl && PageControl->currentWidget() == TS_Previa && preview_) {
    const EntryTotals& t = preview_->totals();
    PreviewReport Relatorio(preview_->accounts(), &preview_->unbalanced(),
                            {t.debit(), t.credit(), t.net(), t.lines, t.unbalanced});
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
  ReportPrinter::setUp(printer);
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
