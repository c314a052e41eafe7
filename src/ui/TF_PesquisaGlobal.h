#pragma once
#include "LongLived.h"
#include "TPesquisaGlobalBase.h"

#include <QVariantList>
#include <memory>

class QLabel;

namespace tarvo {

class TF_PesquisaGlobal;

namespace Ui {
// The dialog's own controls on the search panel, made in one place with the search text
// that sits under them.
struct TF_PesquisaGlobal {
  QLabel* Label1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Conteúdo"
  QRadioButton* RadioButton2 = nullptr;  // "Iniciado por"
  QRadioButton* RadioButton3 = nullptr;  // "Finalizado por"

  void setupUi(tarvo::TF_PesquisaGlobal* form, Ui::TPesquisaGlobalBase& shared);
};
}  // namespace Ui

// The oldest member of the search family: the caller prepares Query (its own statement,
// with a parameter named "WordSearch" when WordSearch is on) and sets ResultField and
// WordSearch; the search only fills that parameter. A title click toggles ascending and
// descending order on that column. Every column of the confirmed row stays readable
// through GetResults.
class TF_PesquisaGlobal : public TPesquisaGlobalBase {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

  // The caller's statement, prepared before Open.
  using TPesquisaGlobalBase::query;

  int ResultField = 1;
  bool WordSearch = false;
  QVariantList Results;

  QVariant Open();
  // The index-th (1-based) column of the row confirmed last; a clear error outside it.
  QVariant GetResults(int index) const;

  // Orders a query's grid by one of its columns, ascending then descending on each click,
  // keeping the statement's own condition and parameters. Reports "Erro no filtro!" and
  // puts the statement back when the database rejects it.
  static void OrdenarGridPorColuna(QTableView* grid, int column);

protected:
  void B_PesquisaClick();
  // Ascending and descending in turn (OrdenarGridPorColuna).
  void DBGrid1TitleClick(int column) override;
  void runSearch() override { B_PesquisaClick(); }
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void retranslate();
  void FormShow();
  QString pattern() const;  // what the search assigns to "WordSearch"

  std::unique_ptr<Ui::TF_PesquisaGlobal> ui_;
};

extern LongLived<TF_PesquisaGlobal> F_PesquisaGlobal;

}
