// The production dialogs service with real Qt message boxes: Brazilian Portuguese
// buttons, the answer the user clicked, modal results of windows.
#include "Dialogs.h"
#include "QtDialogs.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include "QtPrinters.h"
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
};

// Waits for the message box to come up, records it and presses a button (or a key).
class BoxPresser {
public:
  BoxPresser(QString buttonText, int key = 0) : button_(std::move(buttonText)), key_(key) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tryPress(); });
    timer_.start();
  }
  SeenBox seen;
  bool pressed = false;

private:
  void tryPress() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer_.stop();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
    pressed = true;
    if (key_) {
      QTest::keyClick(box, Qt::Key(key_));
      return;
    }
    for (QAbstractButton* b : box->buttons())
      if (b->text() == button_) return b->click();
    box->reject();
  }
  QString button_;
  int key_;
  QTimer timer_;
};

struct BoxCase {
  const char* name;
  MessageKind kind;
  MessageButtons buttons;
  const char* press;
  int key;
  ModalResult expected;
  QMessageBox::Icon icon;
  const char* title;
  QStringList buttonTexts;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class QtDialogsMessage : public testing::TestWithParam<BoxCase> {};

TEST_P(QtDialogsMessage, ShowsPortugueseButtonsAndReturnsTheAnswer) {
  const BoxCase& c = GetParam();
  ASSERT_EQ(Dialogs::installed(), nullptr);
  BoxPresser presser(QString::fromUtf8(c.press), c.key);
  const QString text = QStringLiteral("Confirma o Processamento do Movimento Contábil ?");
  const ModalResult result = Dialogs::current().message(c.kind, text, c.buttons);
  ASSERT_TRUE(presser.pressed);
  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(presser.seen.text, text);
  EXPECT_EQ(presser.seen.icon, c.icon);
  EXPECT_EQ(presser.seen.title, QString::fromUtf8(c.title));
  QStringList sortedSeen = presser.seen.buttons, sortedExpected = c.buttonTexts;
  sortedSeen.sort();
  sortedExpected.sort();
  EXPECT_EQ(sortedSeen, sortedExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtDialogsMessage,
                         testing::Values(BoxCase{"yes",
                                                 MessageKind::Warning,
                                                 MessageButtons::YesNo,
                                                 "Sim",
                                                 0,
                                                 ModalResult::Yes,
                                                 QMessageBox::Warning,
                                                 "Aviso",
                                                 {"Sim", QStringLiteral("Não")}},
                                         BoxCase{"no",
                                                 MessageKind::Information,
                                                 MessageButtons::YesNo,
                                                 "Não",
                                                 0,
                                                 ModalResult::No,
                                                 QMessageBox::Information,
                                                 "Informação",
                                                 {"Sim", QStringLiteral("Não")}},
                                         BoxCase{"escape_is_no",
                                                 MessageKind::Warning,
                                                 MessageButtons::YesNo,
                                                 "",
                                                 Qt::Key_Escape,
                                                 ModalResult::No,
                                                 QMessageBox::Warning,
                                                 "Aviso",
                                                 {"Sim", QStringLiteral("Não")}},
                                         BoxCase{"enter_is_yes",
                                                 MessageKind::Warning,
                                                 MessageButtons::YesNo,
                                                 "",
                                                 Qt::Key_Return,
                                                 ModalResult::Yes,
                                                 QMessageBox::Warning,
                                                 "Aviso",
                                                 {"Sim", QStringLiteral("Não")}},
                                         BoxCase{"error_ok",
                                                 MessageKind::Error,
                                                 MessageButtons::Ok,
                                                 "OK",
                                                 0,
                                                 ModalResult::Ok,
                                                 QMessageBox::Critical,
                                                 "Erro",
                                                 {"OK"}},
                                         BoxCase{"plain_ok_no_icon",
                                                 MessageKind::Plain,
                                                 MessageButtons::Ok,
                                                 "OK",
                                                 0,
                                                 ModalResult::Ok,
                                                 QMessageBox::NoIcon,
                                                 "Tarvo",
                                                 {"OK"}},
                                         BoxCase{"ok_escape",
                                                 MessageKind::Information,
                                                 MessageButtons::Ok,
                                                 "",
                                                 Qt::Key_Escape,
                                                 ModalResult::Ok,
                                                 QMessageBox::Information,
                                                 "Informação",
                                                 {"OK"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModalCodeCase {
  const char* name;
  int code;
  ModalResult expected;
};

void PrintTo(const ModalCodeCase& c, std::ostream* os) { *os << c.name; }

class QtDialogsShowModal : public testing::TestWithParam<ModalCodeCase> {};

TEST_P(QtDialogsShowModal, MapsTheWindowsResult) {
  const auto& c = GetParam();
  QDialog window;
  bool wasVisible = false;
  QTimer::singleShot(0, &window, [&] {
    wasVisible = window.isVisible();
    window.done(c.code);
  });
  EXPECT_EQ(Dialogs::current().showModal(&window), c.expected);
  EXPECT_TRUE(wasVisible);
  EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, QtDialogsShowModal,
    testing::Values(ModalCodeCase{"accept", 1, ModalResult::Ok}, ModalCodeCase{"reject", 0, ModalResult::Cancel},
                    ModalCodeCase{"cancel", 2, ModalResult::Cancel}, ModalCodeCase{"yes", 6, ModalResult::Yes},
                    ModalCodeCase{"no", 7, ModalResult::No}, ModalCodeCase{"other", 42, ModalResult::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtDialogs, InstallingNullRestoresTheProductionService) {
  struct Fake : Dialogs {
    ModalResult message(MessageKind, const QString&, MessageButtons) override { return ModalResult::Yes; }
    ModalResult showModal(QDialog*) override { return ModalResult::Ok; }
    ModalResult printDialog(QPrinter&) override { return ModalResult::Cancel; }
  } fake;
  Dialogs::install(&fake);
  EXPECT_EQ(&Dialogs::current(), &fake);
  Dialogs::install(nullptr);
  EXPECT_EQ(Dialogs::installed(), nullptr);
  EXPECT_NE(dynamic_cast<QtDialogs*>(&Dialogs::current()), nullptr);
}

// The real print dialog: offers printing to a PDF file named after the document in the
// user's documents folder; cancelling it is Cancel, accepting it Ok.
TEST(QtDialogs, PrintDialogProposesThePdfFileInTheDocumentsFolder) {
  for (const bool accept : {false, true}) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Report.pdf";
    QString proposed;
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      if (!file || file->text().isEmpty()) return;
      poll.stop();
      proposed = file->text();
      title = dialog->windowTitle();
      if (accept)
        dialog->accept();
      else
        dialog->reject();
    });
    poll.start(20);
    const ModalResult result = Dialogs::current().printDialog(printer);
    const QString fallback = QtDialogs::defaultPrintFileName(printer);
    qputenv("HOME", oldHome);
    EXPECT_EQ(result, accept ? ModalResult::Ok : ModalResult::Cancel);
    EXPECT_TRUE(expected.startsWith(home.path())) << expected.toStdString();
    EXPECT_EQ(proposed, expected);
    EXPECT_EQ(fallback, expected);
    if (accept) {
      // No system printer here: the file is the destination the dialog hands back.
      EXPECT_EQ(printer.outputFileName(), expected);
      EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    }
  }
}

}  // namespace
