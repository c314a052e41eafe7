#pragma once
#include <QDialog>

class QFrame;
class QToolBar;

namespace tarvo {

// The bare window template: a white tool-bar strip across the top and nothing else.
// Derived windows place their buttons in ToolBar1 and their controls below the strip.
class TF_Global_Form5 : public QDialog {
  Q_OBJECT
public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);

  QFrame* Panel_ToolBar = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Panel_Separator_1 = nullptr;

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
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void buildToolBarStrip();
  void stretchToolBarStrip();

  bool centred_ = false;
};

}
