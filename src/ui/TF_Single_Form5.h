#pragma once
#include "TF_Global_Form5.h"

#include <memory>
#include <utility>

class QAction;
class QMenu;
class QToolButton;

namespace tarvo {

class DBGrid;
class TF_Single_Form5;

namespace Ui {
// "&Sair" and the window's menu with its Esc shortcut, made in one place.
struct TF_Single_Form5 {
  QToolButton* B_Sair = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QAction* Sair1 = nullptr;

  void setupUi(tarvo::TF_Single_Form5* form);
};
}  // namespace Ui

// The template of every working window: "&Sair" at the left of the tool bar, Esc as its
// shortcut whatever control has the focus, and Enter moving from field to field.
//
// Create windows through CreateForm<T>(): the creation handlers (FormCreate) of the whole
// class chain run once the object is complete, as virtual handlers cannot run from a
// constructor.
class TF_Single_Form5 : public TF_Global_Form5 {
  Q_OBJECT
public:
  explicit TF_Single_Form5(QWidget* parent = nullptr);
  ~TF_Single_Form5() override;

  // Runs FormCreate inside the handler guard; CreateForm calls it once.
  void DoCreate();

  // A flat, bold, navy text button for ToolBar1, as "&Sair" and the windows' own buttons.
  static QToolButton* makeToolButton(const QString& objectName, const QString& caption, const QString& hint, int width);
  // A tool-bar divider of the given width.
  static QWidget* makeToolBarDivider(const QString& objectName, int width);

protected:
  // A derived window's redefinition calls the base version first.
  virtual void FormCreate();
  virtual void B_SairClick();
  void Sair1Click();
  // Sees every character typed in the window before the focused control does; setting
  // Key to 0 swallows it.
  void FormKeyPress(QObject* Sender, QChar& Key);

  void keyPressEvent(QKeyEvent* event) override;
  // A new language (QEvent::LanguageChange) sets the texts again; a derived window with
  // texts of its own does the same after the base version.
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<Ui::TF_Single_Form5> ui_;

  void retranslateSingleForm();
  bool isFirstReceiverInThisWindow(QObject* object) const;
  bool ownPopupIsOpen() const;
  bool previewKeyPress(QObject* receiver, QKeyEvent* key);
  void selectNextGridColumn(DBGrid* grid);
};

// The caller owns the window it gets.
template <typename Form, typename... Args>
std::unique_ptr<Form> CreateForm(Args&&... args) {
  auto form = std::make_unique<Form>(std::forward<Args>(args)...);
  form->DoCreate();
  return form;
}

}
