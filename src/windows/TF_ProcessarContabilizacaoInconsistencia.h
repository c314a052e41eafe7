#pragma once
#include "TF_Single_Form5.h"

#include <QString>
#include <memory>

class QAction;
class QLabel;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace tarvo {

class BandedReport;
class DataSource;
class EcdChecks;
class GroupingGrid;
class InconsistencyReport;
class PostingPreview;
class Query;
class TF_ProcessarContabilizacaoInconsistencia;

namespace Ui {
// The viewer's controls, made in one place. The preview's tab is added when the simulation
// hands its preview over.
struct TF_ProcessarContabilizacaoInconsistencia {
  QWidget* ToolButton1 = nullptr;
  QToolButton* B_Imprime = nullptr;
  GroupingGrid* cxGrid1 = nullptr;
  QAction* ExportarCSV = nullptr;  // the grid's context menu: "Exportar para CSV..."
  QVBoxLayout* area = nullptr;     // the client area under the tool-bar strip

  // Only with a preview (the simulation's): the findings and the preview as two tabs.
  QTabWidget* PageControl = nullptr;
  QWidget* TS_Previa = nullptr;                  // "Prévia do movimento"
  QLabel* LB_AvisoPrevia = nullptr;              // why a posting would not commit these figures (none: absent)
  GroupingGrid* cxGridPrevia = nullptr;          // the totals per account
  QAction* ExportarPreviaCSV = nullptr;          // its context menu: "Exportar para CSV..."
  QLabel* LB_TotaisPrevia = nullptr;             // the grand totals, under the grid
  QLabel* LB_Desbalanceados = nullptr;           // how many journal entries do not balance
  GroupingGrid* cxGridDesbalanceados = nullptr;  // those entries, in red (none: hidden)
  QLabel* LB_PreValidacaoECD = nullptr;          // "Pré-validação ECD" (only with the checks read)
  QTableWidget* cxGridECD = nullptr;             // one row per check: name, severity, count, entries

  void setupUi(tarvo::TF_ProcessarContabilizacaoInconsistencia* form, DataSource& findings);
  void setupPreviewUi(tarvo::TF_ProcessarContabilizacaoInconsistencia* form, const PostingPreview& preview);
  void setupEcdUi(QWidget* tab, QVBoxLayout& page, const EcdChecks& checks);
};
}  // namespace Ui

// Lists the rows of the inconsistency table in a grid and prints them as a report headed
// by a company and a period. It has no selection of its own: callers fill and empty the
// table, create the window, reopen it (reopen()), may set the two heading texts, show it
// modally and delete it.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
  Q_OBJECT
public:
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  QString sEmpresaContabil;  // the company printed in the report heading
  QString sPeriodoContabil;  // the period printed in the report heading

  // Closes and reopens the findings' query and refreshes the grid.
  void reopen();
  // The rows the findings' query read when it was last opened.
  int rowCount() const;
  // Adds the tab "Prévia do movimento" over what the simulation generated, kept as long as
  // the window. Given once, before the window is shown.
  void setPreview(std::shared_ptr<const PostingPreview> preview);

  static constexpr int kClientWidth = 885;
  static constexpr int kClientHeight = 560;

protected:
  void FormCreate() override;
  void showEvent(QShowEvent* event) override;

private:
  // What a CSV export writes: every row of the findings' query, or the preview's totals
  // per account (whatever the grid's filter shows).
  enum class CsvExport { Findings, Preview };
  void exportCsv(CsvExport what);
  // Prints the report of the tab in view: the findings, or the preview.
  void B_ImprimeClick();
  void RelatorioBeforePrint(InconsistencyReport& report) const;
  void printReport(BandedReport& report, const QString& fontProblem);

  std::unique_ptr<Query> Q_Inconsistencia;  // open from creation, read-only
  DataSource* DS_Inconsistencia = nullptr;
  std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> ui_;
  std::shared_ptr<const PostingPreview> preview_;
};

// The viewer while it exists (created and deleted by its callers).
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

}  // namespace tarvo
