#include "TF_Single_Form5.h"

#include "ApplicationContext.h"
#include "DBGrid.h"
#include "HandlerGuard.h"
#include "ModalScope.h"
#include "WindowStyle.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace tarvo {

namespace {

constexpr QChar kEnter(13);
constexpr QChar kNoKey(0);
constexpr int kSairWidth = 65;

bool isEscape(const QKeyEvent* key) { return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier; }

QChar typedCharacter(const QKeyEvent* key) {
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return kEnter;
  return key->text().size() == 1 ? key->text().at(0) : kNoKey;
}

bool isMemo(const QWidget* w) { return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w); }

}  // namespace

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent), ui_(std::make_unique<Ui::TF_Single_Form5>()) {
  // Sizeable border; system menu and minimise, no maximise button.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(kClientWidth, kClientHeight);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  WindowStyle::setColour(this, QPalette::WindowText, Qt::black);

  ui_->setupUi(this);
  connectGuarded(ui_->B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
  connectGuarded(ui_->Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });
  connectGuarded(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { ui_->PopupMenu3->popup(mapToGlobal(pos)); });
  retranslateSingleForm();
  // Key preview: the window sees every key of its controls before they do. Through the
  // context, so that the release removes it should the window outlive the library.
  ApplicationContext::installApplicationEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() { qApp->removeEventFilter(this); }

QToolButton* TF_Single_Form5::makeToolButton(const QString& objectName, const QString& caption, const QString& hint,
                                             int width) {
  auto* b = new QToolButton;
  b->setObjectName(objectName);
  b->setText(caption);
  b->setToolTip(hint);
  b->setFixedSize(width, kToolButtonHeight);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
  b->setFont(WindowStyle::eightPoint(true));
  WindowStyle::setColour(b, QPalette::ButtonText, WindowStyle::navy());
  return b;
}

QWidget* TF_Single_Form5::makeToolBarDivider(const QString& objectName, int width) {
  auto* divider = new QFrame;
  divider->setObjectName(objectName);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Sunken);
  divider->setFixedSize(width, kToolButtonHeight);
  return divider;
}

void Ui::TF_Single_Form5::setupUi(tarvo::TF_Single_Form5* form) {
  B_Sair = tarvo::TF_Single_Form5::makeToolButton(QStringLiteral("B_Sair"), QString(), QString(), kSairWidth);
  form->addToolBarWidget(B_Sair);

  PopupMenu3 = new QMenu(form);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  Sair1 = new QAction(form);
  Sair1->setObjectName(QStringLiteral("Sair1"));
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  Sair1->setShortcutContext(Qt::WindowShortcut);
  PopupMenu3->addAction(Sair1);
  form->addAction(Sair1);  // the shortcut works with the menu closed
  form->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TF_Single_Form5::retranslateSingleForm() {
  ui_->B_Sair->setText(tr("&Sair"));
  ui_->B_Sair->setToolTip(tr("Fechar a tela"));
  ui_->Sair1->setText(tr("&Sair"));
}

void TF_Single_Form5::changeEvent(QEvent* event) {
  TF_Global_Form5::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslateSingleForm(); });
}

void TF_Single_Form5::DoCreate() {
  guarded([this] { FormCreate(); });
}

// Lets windows behind repaint before this one is built.
void TF_Single_Form5::FormCreate() {
  const ModalScope onStack(ModalScope::Kind::EventLoop);
  QCoreApplication::processEvents();
}

void TF_Single_Form5::B_SairClick() { close(); }

void TF_Single_Form5::Sair1Click() { ui_->B_Sair->click(); }

void TF_Single_Form5::FormKeyPress(QObject* /*Sender*/, QChar& Key) {
  if (Key != kEnter) return;
  QWidget* active = focusWidget();
  if (auto* grid = qobject_cast<DBGrid*>(active)) {
    selectNextGridColumn(grid);  // the grid still gets its Enter
    return;
  }
  if (isMemo(active)) return;  // the memo inserts its line break
  Key = kNoKey;
  focusNextPrevChild(true);  // wraps after the last control
}

void TF_Single_Form5::selectNextGridColumn(DBGrid* grid) {
  const int count = grid->columnCount();
  if (count == 0) return;
  const int current = grid->selectedIndex();
  grid->setSelectedIndex(current < 0 || current == count - 1 ? 0 : current + 1);
}

void TF_Single_Form5::keyPressEvent(QKeyEvent* event) {
  // Esc on the window itself takes the same road as from any of its controls.
  if (isEscape(event)) {
    guarded([this] { ui_->Sair1->trigger(); });
    return;
  }
  TF_Global_Form5::keyPressEvent(event);
}

// A key event reaches the application filter once per widget it is offered to; only the
// first offer (to the focused control) counts.
bool TF_Single_Form5::isFirstReceiverInThisWindow(QObject* object) const {
  auto* w = qobject_cast<QWidget*>(object);
  return w && w != this && w->window() == this && w == focusWidget();
}

// A drop-down list or calendar of one of this window's controls.
bool TF_Single_Form5::ownPopupIsOpen() const {
  const QWidget* popup = QApplication::activePopupWidget();
  return popup && popup->parentWidget() && popup->parentWidget()->window() == this;
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return TF_Global_Form5::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::ShortcutOverride && isEscape(key) && ownPopupIsOpen()) {
    // Esc in an open drop-down closes the drop-down, not the window.
    key->accept();
    return true;
  }
  if (!isFirstReceiverInThisWindow(watched)) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // No control may claim Esc for itself: Sair1's shortcut takes it first.
    if (isEscape(key)) {
      key->ignore();
      return true;
    }
    return false;
  }
  bool swallowed = false;
  guarded([&] { swallowed = previewKeyPress(watched, key); });
  return swallowed;
}

bool TF_Single_Form5::previewKeyPress(QObject* receiver, QKeyEvent* key) {
  if (isEscape(key)) {
    // Reached only when the shortcut did not take Esc (e.g. a focused control's own
    // override): still the same road.
    ui_->Sair1->trigger();
    return true;
  }
  QChar typed = typedCharacter(key);
  if (typed == kNoKey) return false;
  FormKeyPress(receiver, typed);
  return typed == kNoKey;
}

}
