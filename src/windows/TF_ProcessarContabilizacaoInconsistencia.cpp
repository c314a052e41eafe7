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
#include "InconsistencyReport.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ReportPrinter.h"
#include "U_TARVO.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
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
  // The grid reads the query's result: it goes first.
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
  auto* area = new QVBoxLayout(this);
  area->setContentsMargins(0, kToolBarStripHeight, 0, 0);
  area->addWidget(cxGrid1);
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

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  // Said before the print dialog: without its fonts the report would come out as boxes.
  if (const QString fonts = InconsistencyReport::fontProblem(); !fonts.isEmpty()) {
    ShowMessage(MessageKind::Error, fonts);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  ReportPrinter::setUp(printer);
  if (Dialogs::current().printDialog(printer) != ModalResult::Ok) return;

  InconsistencyReport Relatorio(*Q_Inconsistencia);
  Relatorio.beforePrint = [this](InconsistencyReport& r) { RelatorioBeforePrint(r); };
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
    ReportPrinter::print(Relatorio, printer);
  } catch (const std::runtime_error& e) {
    cancel.close();
    ShowMessage(MessageKind::Error, QString::fromUtf8(e.what()));
  }
}

}  // namespace tarvo
