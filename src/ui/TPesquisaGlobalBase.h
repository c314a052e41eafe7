#pragma once
#include "TF_Global_Form5.h"
#include "SearchPredicate.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QRect;
class QTableView;
class QToolButton;

namespace tarvo {

class DataSource;
class DBGrid;
class Query;
class QueryTableModel;

// pgSingle: browse and pick only; pgWordSearch: the search panel is offered.
enum pgStyle { pgSingle, pgWordSearch };

class TPesquisaGlobalBase;

namespace Ui {
// The controls the search dialogs share. setupUi makes the strip's "&OK" and "&Cancela" and
// the window's menu; the base's build helpers make the rest, for the dialogs that have them
// (a control a dialog does not have stays null).
struct TPesquisaGlobalBase {
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;
  QToolButton* B_Localiza = nullptr;  // on the strip, where the dialog has it
  QMenu* PopupMenu1 = nullptr;
  QAction* Pesquisar1 = nullptr;
  QAction* OK1 = nullptr;
  QAction* Cancela1 = nullptr;
  QFrame* Panel1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QLineEdit* Word_Search = nullptr;
  QRadioButton* RadioMaiuscula = nullptr;
  QRadioButton* RadioMinuscula = nullptr;
  QRadioButton* RadioIdentico = nullptr;
  QToolButton* B_Pesquisa = nullptr;  // on the search panel, where the dialog has it
  QMenu* PopupMenu2 = nullptr;        // the search text's (or panel's) menu, where the dialog has it
  QAction* Localizar1 = nullptr;
  DBGrid* DBGrid1 = nullptr;  // the result grid, where the dialog has one of that name

  void setupUi(tarvo::TPesquisaGlobalBase* form);
};
}  // namespace Ui

// What the search dialogs share: the white tool-bar strip with "&OK", "&Cancela" and, where
// offered, "&Localizar"; the search panel (column, operator, text, case buttons) or its
// "&Pesquisar" button; the query with its grid, the ordering by a title click, the keys.
// Each dialog adds its own search and result.
class TPesquisaGlobalBase : public TF_Global_Form5 {
  Q_OBJECT
public:
  TPesquisaGlobalBase(const QString& objectName, int clientWidth, int clientHeight, QWidget* parent = nullptr);
  ~TPesquisaGlobalBase() override;

  static QString Predicado(const QString& operador, const QString& valor) {
    return SearchPredicate::Predicado(operador, valor);
  }

protected:
  // "Query", the dialog's statement on Data_Base, with its data source and the grid's rows:
  // made on first use, since a dialog may be made before the data module makes Data_Base.
  Query& query() const;
  QueryTableModel& model() const { return *model_; }
  // The shared controls, for the dialog that builds on them.
  Ui::TPesquisaGlobalBase& baseUi() const { return *ui_; }
  // The grid the dialog shows its rows in: DBGrid1 unless the dialog has another.
  virtual QTableView* grid() const;

  void B_OKClick();
  void B_CancelaClick();
  // A click on a column title: the wrapped statement in ascending order of that column.
  virtual void DBGrid1TitleClick(int column);

  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new language sets the texts again; a dialog with texts of its own does the same
  // after the base version.
  void changeEvent(QEvent* event) override;

  // The search bound to F3, and to Enter in the search text (then the grid gets the focus).
  virtual void runSearch() = 0;
  void searchFromText();

  // The search panel sits under the tool bar strip; the grid fills what is left.
  static constexpr int kSearchPanelTop = kToolBarStripHeight;
  static constexpr int kSearchPanelHeight = 64;
  // Panel1, empty.
  void makeSearchPanel(int height);
  // Panel1 with the column and operator lists, the search text and the case buttons.
  void buildSearchPanel(int height);
  // "&Localizar" on the strip, enabled while there is text to look for, the search panel
  // with the operators of TF_PesquisaGlobal5, and the search text's menu "Localizar".
  void buildLocateSearch(int panelHeight);
  // "&Pesquisar", with its picture, on the search panel; the menu item is "&Pesquisar" too.
  void addSearchButton(const QRect& geometry);
  // PopupMenu2 with its one item: a search, then the grid gets the focus. The caption is
  // a source text of this class's context (QT_TRANSLATE_NOOP).
  void addSearchTextMenu(const char* caption);
  // Enter in these searches instead of confirming.
  void searchOnEnter(std::initializer_list<QWidget*> widgets);
  void fillOperators(std::span<const char* const> operators);
  void fillColumnList();  // ComboBox1: the result's column names in order
  static void selectEntry(QComboBox* box, int oneBased);
  SearchPredicate::CaseMode caseMode() const;
  QString conditionLine() const;
  void setupGrid(QTableView* grid);
  // DBGrid1, set up as setupGrid does: a double click confirms, a title click goes to
  // DBGrid1TitleClick.
  void addResultGrid();
  // Under the search panel when it shows, else right under the tool bar strip.
  void placeGridUnderPanel(QTableView* grid);
  void reopen();               // opens the statement and shows the new rows
  virtual void afterOpen() {}  // QueryAfterOpen
  void closeQuery();
  // Shows the dialog; on OK the current row's ResultField (1-based), and onOk is told that
  // row. The statement is closed either way.
  QVariant showAndPick(int resultField, const std::function<void(int row)>& onOk = {});
  // The search panel's condition replaces the statement's, then the rows are read again.
  void applyCondition();
  // After a search: one row found is confirmed at once; two or more end the search quietly
  // (Abort) on the first row.
  void settleSearch();
  // The search text when the search panel is offered (Tag 1), else the grid.
  void focusSearchOrGrid();
  QVariant valueAt(int row, int column) const;  // 0-based; index error outside
  QToolButton* addToolButton(const char* name, const QString& caption, const QString& hint, int width);
  static void useBlackText(QWidget* panel);
  void setToolButtonVisible(QToolButton* button, bool visible);
  // The statement rewritten by `change`, then opened anew under the wait cursor.
  void rewriteAndReopen(const std::function<void(QStringList&)>& change);
  // Closes with OK: at once inside the modal loop, queued while the window is being shown.
  void closeWith(int code);
  bool showing_ = false;

private:
  // The texts of whatever parts the dialog has, in the language of the moment.
  void retranslateBase();

  std::unique_ptr<Ui::TPesquisaGlobalBase> ui_;
  mutable std::unique_ptr<Query> query_;
  mutable DataSource* dataSource_ = nullptr;
  QueryTableModel* model_ = nullptr;
  QList<QObject*> searchOnEnter_;
  const char* searchMenuCaption_ = nullptr;
};

}
