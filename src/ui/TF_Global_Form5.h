#pragma once
#include <QDialog>

#include <memory>

class QFrame;
class QToolBar;

namespace tarvo {

class TF_Global_Form5;

namespace Ui {
// The template's tool-bar strip, made in one place.
struct TF_Global_Form5 {
  QFrame* Panel_ToolBar = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Panel_Separator_1 = nullptr;

  void setupUi(tarvo::TF_Global_Form5* form);
  // The strip is aligned to the top: it follows the window's width.
  void stretchToolBarStrip(int width);
};
}  // namespace Ui

// The bare window template: a white tool-bar strip across the top and nothing else.
// Derived windows place their buttons in ToolBar1 and their controls below the strip.
class TF_Global_Form5 : public QDialog {
  Q_OBJECT
public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);
  ~TF_Global_Form5() override;

  static constexpr int kClientWidth = 398;
  static constexpr int kClientHeight = 210;
  static constexpr int kToolBarStripHeight = 37;
  static constexpr int kToolButtonHeight = 26;

  // Places a widget in ToolBar1, to the right of what is there.
  void addToolBarWidget(QWidget* widget);

  // Centres a window on its screen. Left to itself, Qt places a parentless dialog as the
  // platform sees fit (over a transient parent, by the window manager, off by the frame).
  static void centreOnScreen(QWidget* window);

protected:
  // Shows or hides a widget placed in ToolBar1 (a tool bar shows its widgets through actions).
  void setToolBarWidgetVisible(QWidget* widget, bool visible);

  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  std::unique_ptr<Ui::TF_Global_Form5> ui_;
  bool centred_ = false;
};

}
