#include "TF_Global_Form5.h"

#include "HandlerGuard.h"
#include "WindowStyle.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>

namespace tarvo {

namespace {

constexpr int kTopMarginHeight = 5;
constexpr int kToolBarTop = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;

QFrame* whitePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::NoFrame);
  WindowStyle::paintWhite(panel);
  return panel;
}

}  // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("<Inserir um Título>"));
  // Form settings of the template: a fixed single border, button-face background, white
  // text in "MS Sans Serif" 8 points.
  setFixedSize(kClientWidth, kClientHeight);
  setSizeGripEnabled(false);
  setFont(WindowStyle::eightPoint());
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Button));
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  buildToolBarStrip();
}

void TF_Global_Form5::buildToolBarStrip() {
  Panel_ToolBar = whitePanel(this, "Panel_ToolBar");
  Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");

  ToolBar1 = new QToolBar(Panel_ToolBar);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  // Buttons sit edge to edge, as the platform's tool bar lays them out.
  ToolBar1->setStyleSheet(QStringLiteral(
      "QToolBar#ToolBar1 { background: white; border: 0px; padding: 0px; spacing: 0px; }"));
  ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setSpacing(0);
  WindowStyle::paintWhite(ToolBar1);

  Bevel_Panel = new QFrame(Panel_ToolBar);
  Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
  Bevel_Panel->setFrameShape(QFrame::HLine);
  Bevel_Panel->setFrameShadow(QFrame::Sunken);

  Panel_Separator_1 = whitePanel(nullptr, "Panel_Separator_1");
  Panel_Separator_1->setFixedSize(1, kToolButtonHeight);
  addToolBarWidget(Panel_Separator_1);

  stretchToolBarStrip();
}

void TF_Global_Form5::addToolBarWidget(QWidget* widget) {
  ToolBar1->addWidget(widget);
}

// The strip is aligned to the top: it follows the window's width.
void TF_Global_Form5::stretchToolBarStrip() {
  const int w = width();
  Panel_ToolBar->setGeometry(0, 0, w, kToolBarStripHeight);
  Panel_TopToolBar->setGeometry(0, 0, w, kTopMarginHeight);
  ToolBar1->setGeometry(0, kToolBarTop, w, kToolBarHeight);
  Bevel_Panel->setGeometry(0, kToolBarStripHeight - kBevelHeight, w, kBevelHeight);
  Bevel_Panel->raise();
}

void TF_Global_Form5::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  guarded([&] { stretchToolBarStrip(); });
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous() && !centred_) {
    centred_ = true;
    guarded([&] { centreOnScreen(this); });
  }
}

void TF_Global_Form5::centreOnScreen(QWidget* window) {
  QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!s)
    return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(s->availableGeometry().center());
  window->move(frame.topLeft());
}

}
