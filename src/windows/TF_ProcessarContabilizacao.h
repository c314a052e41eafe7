#pragma once
#include "TF_Single_Form5.h"
#include "PostingRunHost.h"
#include "PostingSelection.h"

#include <QDate>
#include <QVariant>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace tarvo {

class DataSource;
class DateEdit;
class DBLookupComboBox;
class Query;
class PostingPipeline;
class PostingSelectionService;
class TF_ProcessarContabilizacao;

namespace Ui {
// The window's controls, made in one place, with their tab order.
struct TF_ProcessarContabilizacao {
  QWidget* ToolButton1 = nullptr;
  QToolButton* b_processar = nullptr;
  QLabel* Label1 = nullptr;
  DBLookupComboBox* DBLookupComboBox1 = nullptr;
  QLabel* Label21 = nullptr;
  QWidget* ToolButton2 = nullptr;
  QToolButton* b_inconsitencia = nullptr;
  QLabel* Label2 = nullptr;
  DBLookupComboBox* DBLookupComboBox2 = nullptr;
  QLabel* Label3 = nullptr;
  DBLookupComboBox* DBLookupComboBox3 = nullptr;
  DateEdit* AdrockDateTimeEdit1 = nullptr;
  DateEdit* AdrockDateTimeEdit2 = nullptr;
  QWidget* ToolButton3 = nullptr;
  QToolButton* b_historico = nullptr;

  void setupUi(tarvo::TF_ProcessarContabilizacao* form, DataSource* companies, DataSource* branches,
               DataSource* origins);
};
}  // namespace Ui

// The posting window: the user picks company, branch, period and origin, then starts the
// posting run or the inconsistency simulation from the tool bar. It is the posting run's
// host: the run asks it for the selection, the answers, the validation and the viewer.
class TF_ProcessarContabilizacao : public TF_Single_Form5, private PostingRunHost {
  Q_OBJECT
public:
  explicit TF_ProcessarContabilizacao(QWidget* parent = nullptr);
  ~TF_ProcessarContabilizacao() override;

  // The selection, read at the moment it is needed; nothing is cached. A closed or empty
  // list, or a blank company or branch box, raises SelectionError: never 0, which means
  // "all", nor the list's first row.
  double companyCode() const;              // CODIGO_EMPRESA of Q_Empresa's current row
  QString companyText() const;             // EMPRESA of Q_Empresa's current row
  double branchKey() const;                // key value of the branch box
  double origin() const;                   // ORIGEM of Q_Origem's current row
  std::optional<QDate> startDate() const;  // none when the editor is empty
  std::optional<QDate> endDate() const;
  // The selection as it stands, read once per operation; none while nothing is selected.
  std::optional<PostingSelection> selection() const;
  // The rules the boxes follow, on the window's connection.
  PostingSelectionService selectionService() const;

  double estruturaPlanoContaValida() const { return V_EstruturaPlanoContaValida; }

  void FormShow();
  void DBLookupComboBox1CloseUp();

protected:
  void FormCreate() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

  // The posting run and the inconsistency simulation.
  virtual void b_processarClick();
  virtual void b_inconsitenciaClick();
  // The company's runs, and the undo of a posting.
  virtual void b_historicoClick();

private:
  // PostingRunHost
  void notify(Notice kind, const QString& text) override;
  bool confirm(const QString& text) override;
  void focus(Field field) override;
  void validateChartStructure(double companyCode) override;
  std::unique_ptr<FindingsViewer> createFindingsViewer() override;
  void setBusy(bool busy) override;
  std::unique_ptr<StatementWait> statementWait(const QString& activity) override;
  // Loaded for the company the box shows, with a branch chosen in it.
  bool branchListLoaded() const;
  bool finishInput();
  PostingPipeline pipeline();

  void buildQueries();
  void retranslate();

  static void reopenList(Query& query);
  static const Query& listWithRows(const Query& list, const char* missingSelection);
  const Query& chosenCompany() const;
  bool companyBoxBlank() const;
  void unloadBranchList();
  void unlockBranchBox();
  void preselectCompany();
  bool EmpresaColigada(double codigoEmpresa);

  std::unique_ptr<Query> Q_Empresa;
  DataSource* DSEmpresa = nullptr;
  std::unique_ptr<Query> Q_Filial;
  DataSource* DSFilial = nullptr;
  std::unique_ptr<Query> Q_Origem;
  DataSource* DSOrigem = nullptr;
  std::unique_ptr<Ui::TF_ProcessarContabilizacao> ui_;
  double V_EstruturaPlanoContaValida = 0;
  bool inputFailed_ = false;  // the company change run by finishInput() failed
};

// The posting window created last, while it exists.
extern TF_ProcessarContabilizacao* F_ProcessarContabilizacao;

}
