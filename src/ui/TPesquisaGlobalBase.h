#pragma once
#include "TF_Global_Form5.h"
#include "SearchPredicate.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace tarvo {

class DataSource;
class DBGrid;
class Query;
class SearchGridModel;

// pgSingle: browse and pick only; pgWordSearch: the search panel is offered.
enum pgStyle { pgSingle, pgWordSearch };

// What the search dialogs share: the white tool-bar strip with "&OK" and "&Cancela", the
// query with its grid, the search panel (column, operator, text, case buttons) and the
// keys. Each dialog adds its own search, ordering and result.
class TPesquisaGlobalBase : public TF_Global_Form5 {
  Q_OBJECT
public:
  TPesquisaGlobalBase(const QString& objectName, int clientWidth, int clientHeight,
                      QWidget* parent = nullptr);
  ~TPesquisaGlobalBase() override;

  // "Query", the dialog's statement on Data_Base, and its data source: made on first use,
  // since the dialogs are created at load before the data module makes Data_Base.
  mutable std::unique_ptr<Query> Query_;
  mutable DataSource* DataSource1 = nullptr;
  SearchGridModel* Model = nullptr;
  QFrame* Panel1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QLineEdit* Word_Search = nullptr;
  QRadioButton* RadioMaiuscula = nullptr;
  QRadioButton* RadioMinuscula = nullptr;
  QRadioButton* RadioIdentico = nullptr;
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Pesquisar1 = nullptr;
  QAction* OK1 = nullptr;
  QAction* Cancela1 = nullptr;

  Query& query() const;
  // The grid the dialog shows its rows in.
  virtual QTableView* grid() const = 0;

  void B_OKClick();
  void B_CancelaClick();

  static QString Predicado(const QString& operador, const QString& valor) {
    return SearchPredicate::Predicado(operador, valor);
  }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The search bound to F3, and to Enter in the search text (then the grid gets the focus).
  virtual void runSearch() = 0;
  void searchFromText();

  // The search panel sits under the tool bar strip; the grid fills what is left.
  static constexpr int kSearchPanelTop = kToolBarStripHeight;
  static constexpr int kSearchPanelHeight = 64;
  void buildSearchPanel(int top, int height);
  void fillOperators(const char* const* operators, int count);
  void fillColumnList();  // ComboBox1: the result's column names in order
  static void selectEntry(QComboBox* box, int oneBased);
  SearchPredicate::CaseMode caseMode() const;
  QString conditionLine() const;
  void setupGrid(QTableView* grid);
  // "DBGrid1", set up as setupGrid does: a double click confirms, a title click goes to
  // onTitleClick.
  DBGrid* addResultGrid(std::function<void(int)> onTitleClick);
  // Under the search panel when it shows, else right under the tool bar strip.
  void placeGridUnderPanel(QTableView* grid);
  void reopen();  // opens the statement and shows the new rows
  virtual void afterOpen() {}  // QueryAfterOpen
  void closeQuery();
  // Shows the dialog; on OK the current row's ResultField (1-based). The statement is closed
  // either way.
  QVariant showAndPick(int resultField);
  // The search panel's condition replaces the statement's, then the rows are read again.
  void applyCondition();
  // After a search: one row found is confirmed at once; two or more end the search quietly
  // (Abort) on the first row.
  void settleSearch();
  // A title click orders by that column.
  void orderByColumn(int column);
  // "&Localizar" on the strip (before the search panel) and in a menu for the search text
  // (after it); the button works only while there is text to look for.
  QToolButton* addLocateButton();
  QMenu* addLocateMenu(QToolButton* locate);
  // The search text when the search panel is offered (Tag 1), else the grid.
  void focusSearchOrGrid();
  QVariant valueAt(int row, int column) const;  // 0-based; index error outside
  QToolButton* addToolButton(const char* name, const QString& caption, const QString& hint,
                             int width);
  static void useBlackText(QWidget* panel);
  void setToolButtonVisible(QToolButton* button, bool visible);
  // Closes with OK: at once inside the modal loop, queued while the window is being shown.
  void closeWith(int code);
  bool showing_ = false;
  // Widgets where Enter searches instead of confirming.
  QList<QObject*> searchOnEnter_;
};

}
