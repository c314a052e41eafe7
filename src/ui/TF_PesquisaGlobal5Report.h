#pragma once
#include "LongLived.h"
#include "TPesquisaGlobalBase.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QToolButton;

namespace tarvo {

class DBGrid;
class TF_PesquisaGlobal5Report;

namespace Ui {
// The dialog's own controls: the active-flag filter on the search panel, the selection
// buttons under the grid and the grid, made in one place.
struct TF_PesquisaGlobal5Report {
  QFrame* pnlAtivo = nullptr;
  QCheckBox* chkAtivos = nullptr;
  QCheckBox* chkInativos = nullptr;
  QFrame* pnlMultiplasSelecao = nullptr;
  QToolButton* b_SelecionarTodos = nullptr;
  QToolButton* b_DesmarcarTodos = nullptr;
  QToolButton* b_InverterSelecao = nullptr;
  DBGrid* cxGrid1 = nullptr;

  void setupUi(tarvo::TF_PesquisaGlobal5Report* form, QFrame* searchPanel);
};
}  // namespace Ui

// The call settings of the multi-selection search; back to these defaults after every call.
struct TParametrosPesquisa {
  QString Sql;
  QVariant ResultField = 1;
  QVariant DefaultField = 2;
  QVariant DefaultOperator = 3;
  QString nomeCampoAtivo;        // the active-flag column, in capitals (1 active, 0 inactive)
  pgStyle Style = pgWordSearch;  // not consulted: the search panel is always offered
  bool utilizaMultiplasSelecao = false;
};

// The member of the search family that returns a list: the chosen row's value, or in
// multiple selection the value of every ticked row (the ticks live in the grid's model
// only, never in the database). Can restrict the rows by an active-flag column; inactive rows show in red.
class TF_PesquisaGlobal5Report : public TPesquisaGlobalBase {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
  ~TF_PesquisaGlobal5Report() override;

  // Grid limits: view columns 0 to 9 take the result columns, 0 only in multiple selection.
  static constexpr int kMaxColumnsMultiple = 10;
  static constexpr int kMaxColumnsSingle = 9;

  TParametrosPesquisa parametrosPesquisa;

  // The caller owns the list; null when the user cancelled or the preparation failed.
  std::unique_ptr<QStringList> Open();

protected:
  QTableView* grid() const override;
  void B_LocalizaClick();
  void cxGrid1DBTableView1DblClick();
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();
  void runSearch() override { B_LocalizaClick(); }
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void InicializarParametros();
  void MontarConsulta();
  void prepare();
  std::unique_ptr<QStringList> collect();
  void bindColumns();
  void layoutGrid();
  enum class Tick { All, None, Invert };
  void tickEvery(Tick tick);
  QColor textColour(int row) const;

  void hideActiveColumn();

  std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui_;
  QMetaObject::Connection hideOnReset_;

  int selColumn_ = -1;
  int activeColumn_ = -1;
  bool activeFromText_ = false;
};

extern LongLived<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

}
