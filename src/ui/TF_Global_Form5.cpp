#include "TF_Global_Form5.h"

#include "HandlerGuard.h"
#include "WindowStyle.h"

#include <QAction>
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

void Ui::TF_Global_Form5::setupUi(tarvo::TF_Global_Form5* form) {
  Panel_ToolBar = whitePanel(form, "Panel_ToolBar");
  Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");

  ToolBar1 = new QToolBar(Panel_ToolBar);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  // Buttons sit edge to edge, as the platform's tool bar lays them out.
  ToolBar1->setStyleSheet(
      QStringLiteral("QToolBar#ToolBar1 { background: white; border: 0px; padding: 0px; spacing: 0px; }"));
  ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setSpacing(0);
  WindowStyle::paintWhite(ToolBar1);

  Bevel_Panel = new QFrame(Panel_ToolBar);
  Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
  Bevel_Panel->setFrameShape(QFrame::HLine);
  Bevel_Panel->setFrameShadow(QFrame::Sunken);

  Panel_Separator_1 = whitePanel(nullptr, "Panel_Separator_1");
  Panel_Separator_1->setFixedSize(1, tarvo::TF_Global_Form5::kToolButtonHeight);
  ToolBar1->addWidget(Panel_Separator_1);

  stretchToolBarStrip(form->width());
}

void Ui::TF_Global_Form5::stretchToolBarStrip(int w) {
  Panel_ToolBar->setGeometry(0, 0, w, tarvo::TF_Global_Form5::kToolBarStripHeight);
  Panel_TopToolBar->setGeometry(0, 0, w, kTopMarginHeight);
  ToolBar1->setGeometry(0, kToolBarTop, w, kToolBarHeight);
  Bevel_Panel->setGeometry(0, tarvo::TF_Global_Form5::kToolBarStripHeight - kBevelHeight, w, kBevelHeight);
  Bevel_Panel->raise();
}

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TF_Global_Form5>()) {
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
  ui_->setupUi(this);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::addToolBarWidget(QWidget* widget) { ui_->ToolBar1->addWidget(widget); }

void TF_Global_Form5::setToolBarWidgetVisible(QWidget* widget, bool visible) {
  for (QAction* a : ui_->ToolBar1->actions())
    if (ui_->ToolBar1->widgetForAction(a) == widget) a->setVisible(visible);
}

void TF_Global_Form5::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  guarded([&] { ui_->stretchToolBarStrip(width()); });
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
  if (!s) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(s->availableGeometry().center());
  window->move(frame.topLeft());
}

}
