#include "TF_Erro.h"

#include "ApplicationContext.h"
#include "TF_Global_Form5.h"
#include "Dialogs.h"
#include "ErrorDialogArt.h"
#include "HandlerGuard.h"
#include "ConnectionUnavailable.h"
#include "DatabaseError.h"
#include "ErrorMessageLookup.h"
#include "SecretMask.h"
#include "WindowStyle.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace tarvo {

LongLived<TF_Erro> F_Erro;

void Ui::TF_Erro::setupUi(tarvo::TF_Erro* form) {
  Image1 = new QLabel(form);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, form->width(), form->height());
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  SpeedButton1 = new QToolButton(form);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(270, 169, 100, 25);
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setFont(WindowStyle::eightPoint(true));
  WindowStyle::setColour(SpeedButton1, QPalette::ButtonText, WindowStyle::navy());

  Image2 = new QLabel(form);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(164, 14, 53, 57);
  Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Memo1 = new QPlainTextEdit(form);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(159, 71, 305, 90);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WordWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setFont(WindowStyle::eightPoint());
  WindowStyle::setColour(Memo1, QPalette::Text, WindowStyle::navy());
  WindowStyle::setColour(Memo1, QPalette::Base, Qt::white);
  // The read-only memo still takes the focus, so that Enter reaches "Fechar"; it shows no
  // caret.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  Memo1->document()->setDocumentMargin(0);

  PopupMenu1 = new QMenu(form);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
  Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
  Fechar1 = PopupMenu1->addAction(QString());
  Fechar1->setObjectName(QStringLiteral("Fechar1"));
  // Listed first, "Enter" is what the menu shows beside "Fechar"; Return is the same key
  // on the main block.
  Fechar1->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
  // The shortcut works wherever the memo has the focus, as a popup menu's shortcuts do.
  Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Memo1->addAction(Fechar1);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
}

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TF_Erro>()) {
  setObjectName(QStringLiteral("F_Erro"));
  setFixedSize(479, 208);
  setAutoFillBackground(true);
  WindowStyle::setColour(this, QPalette::Window, Qt::white);
  setFont(WindowStyle::eightPoint());
  ApplicationContext::prepareWindow(this);
  ui_->setupUi(this);
  connectControls();
  retranslate();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::connectControls() {
  connectGuarded(ui_->SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
  connectGuarded(ui_->Copiarinformaestcnicas1, &QAction::triggered, this,
                 [this](bool) { Copiarinformaestcnicas1Click(); });
  connectGuarded(ui_->Fechar1, &QAction::triggered, this, [this](bool) { SpeedButton1Click(); });
  // From the keyboard (the menu key): at the memo, in the viewport's coordinates.
  connectGuarded(ui_->Memo1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& at) { ui_->PopupMenu1->popup(ui_->Memo1->viewport()->mapToGlobal(at)); });
  // From the mouse: see eventFilter().
  ui_->Memo1->viewport()->installEventFilter(this);
}

// A click's menu opens where the window system says the pointer is. Mapping the click from
// the dialog's coordinates trusts the frameless dialog's idea of its own place, which a
// window manager that moved it may never have told: the menu then opened near the screen's
// top-left corner.
bool TF_Erro::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && watched == ui_->Memo1->viewport()) {
    auto* menu = static_cast<QContextMenuEvent*>(event);
    if (menu->reason() == QContextMenuEvent::Mouse) {
      const QPoint at = menu->globalPos();
      guarded([this, at] { ui_->PopupMenu1->popup(at); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Drawn when the dialog first shows: it lives hidden from load on, and its banner's
// bold italic face would otherwise be loaded and rasterised before any window of ours shows.
void TF_Erro::drawArt() {
  if (ui_->Image1->pixmap().isNull()) ui_->Image1->setPixmap(ErrorDialogArt::frame());
  if (ui_->Image2->pixmap().isNull()) ui_->Image2->setPixmap(ErrorDialogArt::exclamationDisc());
}

void TF_Erro::retranslate() {
  setWindowTitle(tr("Mensagem"));
  ui_->SpeedButton1->setText(tr("&OK"));
  ui_->Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
  ui_->Fechar1->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslate(); });
}

void TF_Erro::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  guarded([&] {
    drawArt();
    if (!event->spontaneous()) TF_Global_Form5::centreOnScreen(this);
    ui_->Memo1->setFocus(Qt::OtherFocusReason);
  });
}

void TF_Erro::Translate(const std::exception& failure) {
  // The memo, the clipboard report and the message lookup on the server never see a password.
  const QString message = SecretMask::masked(QString::fromUtf8(failure.what()));
  if (message.contains(marker(), Qt::CaseSensitive) && inconsistencyBranch_) {
    inconsistencyBranch_(message);
    return;
  }
  // Until the posting layer installs the inconsistency branch, a message with the marker
  // is an error like any other: shown, never silently dropped.
  showError(message);
}

void TF_Erro::showError(const QString& message) {
  sMensagemTecnica = message;
  QString displayed;
  try {
    displayed = ErrorMessageLookup::message(message);
  } catch (const std::exception& lookupFailure) {
    // No message from the database: a short sentence fits the memo; the whole technical
    // text stays for "Copiar informações técnicas".
    displayed = lookupFailedMessage(lookupFailure);
  }
  setMemoText(displayed);
  Dialogs::current().showModal(this);
}

QString TF_Erro::lookupFailedMessage(const std::exception& lookupFailure) {
  const auto* database = dynamic_cast<const DatabaseError*>(&lookupFailure);
  const bool unreachable =
      (database && database->connectionBroken()) || dynamic_cast<const ConnectionUnavailable*>(&lookupFailure);
  return (unreachable ? tr("O servidor de banco de dados não pôde ser acessado.")
                      : tr("O servidor de banco de dados não informou a mensagem deste erro.")) +
         tr("\nUse \"Copiar informações técnicas\" e envie as informações ao suporte.");
}

void TF_Erro::setMemoText(const QString& text) {
  memoText_ = normaliseLineBreaks(text);
  QString shown = memoText_;
  ui_->Memo1->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString TF_Erro::normaliseLineBreaks(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  result.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return result;
}

void TF_Erro::SpeedButton1Click() { done(static_cast<int>(ModalResult::Ok)); }

QString TF_Erro::technicalReport() const {
  const QStringList entries{tr("****** Mensagem Exibida ******"), memoText_, QString(),
                            tr("****** Mensagem Técnica ******"), sMensagemTecnica};
  QString report;
  for (const QString& entry : entries) report += entry + QStringLiteral("\r\n");
  return report;
}

void TF_Erro::Copiarinformaestcnicas1Click() { QGuiApplication::clipboard()->setText(technicalReport()); }

void installErrorDialogHook() {
  setExceptionHook([](const std::exception& failure) {
    if (F_Erro)
      F_Erro->Translate(failure);
    else
      ShowMessage(MessageKind::Error, SecretMask::masked(QString::fromUtf8(failure.what())));
  });
}

}  // namespace tarvo
