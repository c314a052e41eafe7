// The posting window as the host leaves it open: what a later DBSync and a failing
// handler do to it, seen through the exports only.
#include "LibraryHostFixture.h"
#include "ModalWindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

namespace tarvo::test {
namespace {

const QString kPostingWindow = QStringLiteral("tarvo::TF_ProcessarContabilizacao");
const QString kErrorDialog = QStringLiteral("tarvo::TF_Erro");
const QString kBranchListHead = QStringLiteral("SELECT /*6033*/ * FROM (");

QWidget* postingWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kPostingWindow == QLatin1String(w->metaObject()->className())) return w;
  return nullptr;
}

QComboBox* box(QWidget* window, const char* name) {
  return window->findChild<QComboBox*>(QString::fromLatin1(name));
}

class LibraryWindow : public LibraryHostFixture {
protected:
  void SetUp() override {
    logPath_ = dir_.filePath(QStringLiteral("sql.log"));
    setenv("TARVO_SQL_LOG", logPath_.toUtf8().constData(), 1);
    LibraryHostFixture::SetUp();
  }
  void TearDown() override {
    LibraryHostFixture::TearDown();
    unsetenv("TARVO_SQL_LOG");
  }

  QString logText() const {
    QFile log(logPath_);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }

  // The user tabs out of the company box, as when choosing a company.
  void leaveCompanyBox(QWidget* window) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    box(window, "DBLookupComboBox1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box(window, "DBLookupComboBox1"), Qt::Key_Tab);
  }

  QTemporaryDir dir_;
  QString logPath_;
};

TEST_F(LibraryWindow, ARepeatedDBSyncEmptiesTheListsOfAnOpenWindowAndNothingReadsThemAsAll) {
  execRaw(host_.get(), "call tarvo.pkg_tarvo$set_empresa(1)");  // the host's company: all lists load
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = postingWindow();
  ASSERT_NE(window, nullptr);
  for (const char* name : {"DBLookupComboBox1", "DBLookupComboBox2", "DBLookupComboBox3"})
    ASSERT_GT(box(window, name)->count(), 0) << name;

  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  for (const char* name : {"DBLookupComboBox1", "DBLookupComboBox2", "DBLookupComboBox3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(box(window, name)->count(), 0);
    EXPECT_TRUE(box(window, name)->currentText().isEmpty());
  }

  // Leaving the emptied company box runs the company change, which reads the company:
  // the error dialog tells the user, and no branch list is loaded for "all companies".
  const qsizetype logBefore = logText().size();
  QString shown;
  ModalWindowDriver user;
  user.expectWindow(kErrorDialog, [&](QWidget* dialog) {
    shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    static_cast<QDialog*>(dialog)->accept();
  });
  user.start();
  leaveCompanyBox(window);
  user.stop();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Nenhuma empresa selecionada: "))) << shown.toStdString();
  const QString sentAfter = logText().mid(logBefore);
  EXPECT_FALSE(sentAfter.contains(kBranchListHead)) << sentAfter.toStdString();
  EXPECT_EQ(box(window, "DBLookupComboBox2")->count(), 0);
  EXPECT_TRUE(window->isVisible()) << "the window stays open";
}

TEST_F(LibraryWindow, AClosedNonModalWindowIsFreed) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QPointer<QWidget> window = postingWindow();
  ASSERT_FALSE(window.isNull());
  window->findChild<QToolButton*>(QStringLiteral("B_Sair"))->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "a closed non-modal window lives on until LibExit";
  // A new window after it works as the first did.
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  EXPECT_NE(postingWindow(), nullptr);
}

TEST_F(LibraryWindow, AFailingClockQueryEndsTheCallWithAFailureAndShowsNoWindow) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  // The host's own session is in a failed transaction: every statement on it fails.
  execRaw(host_.get(), "begin");
  EXPECT_ANY_THROW(execRaw(host_.get(), "select 1/0"));
  for (bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "non-modal");
    ModalWindowDriver user;  // no window and no message may come up
    user.start();
    EXPECT_EQ(openWindow(modal), TARVO_FAILED);
    user.stop();
    EXPECT_NE(lastError().find("25P02"), std::string::npos) << lastError();
    EXPECT_TRUE(user.seen().isEmpty()) << user.seen().join(", ").toStdString();
    EXPECT_EQ(postingWindow(), nullptr);
  }
  execRaw(host_.get(), "rollback");
  // The library goes on working, and its release frees what the failed calls created.
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  EXPECT_NE(postingWindow(), nullptr);
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), nullptr) << "every window was freed with the application";
}

}
}
