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
#include <dirent.h>
#include <libpq-fe.h>
#include <sys/socket.h>
#include <sys/stat.h>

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

class LibraryWindow : public LoggedLibraryHostFixture {
protected:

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

// The peer of a socket, as bytes: two connections to one server have the same peer.
std::string peerOf(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
  return std::string(reinterpret_cast<const char*>(&addr), len);
}

// Cuts the database connection the library opened for itself (the one socket of this
// process, besides the host's, that leads to the server): its next statement fails as
// when the server goes away.
void cutLibrarysOwnConnection(PGconn* host) {
  const int hostFd = PQsocket(host);
  const std::string server = peerOf(hostFd);
  ASSERT_FALSE(server.empty());
  int cut = 0;
  DIR* fds = opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (dirent* entry = readdir(fds)) {
    const int fd = atoi(entry->d_name);
    struct stat st{};
    if (fd == hostFd || fd == dirfd(fds) || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    if (peerOf(fd) != server) continue;
    shutdown(fd, SHUT_RDWR);
    ++cut;
  }
  closedir(fds);
  ASSERT_EQ(cut, 1) << "the library holds exactly one connection of its own";
}

// A failure in a handler of the open window (the company change after the connection is
// lost) goes to the hook DBSync installs: the error dialog. Without a DBSync no hook is
// installed and the same failure comes up as a plain error box.
class FailingHandler : public LibraryWindow, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    setenv("TARVO_ROLE_PASSWORD", "ROLEPASSWORDFORTESTS000000001", 1);
    LibraryWindow::SetUp();
  }
  void TearDown() override {
    LibraryWindow::TearDown();
    unsetenv("TARVO_ROLE_PASSWORD");
  }
};

TEST_P(FailingHandler, ReachesTheErrorDialogAfterDBSyncAndThePlainBoxWithout) {
  const bool synced = GetParam();
  execRaw(host_.get(), "call tarvo.pkg_tarvo$set_empresa(1)");
  if (synced) {
    ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  }
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = postingWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_GT(box(window, "DBLookupComboBox1")->count(), 0);

  if (synced) {
    // The library works on the host's session: that is the connection that goes away.
    shutdown(PQsocket(host_.get()), SHUT_RDWR);
  } else {
    cutLibrarysOwnConnection(host_.get());
    if (HasFatalFailure()) return;
  }

  QString memo;
  ModalWindowDriver user;
  if (synced) {
    user.expectWindow(kErrorDialog, [&](QWidget* dialog) {
      memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
      static_cast<QDialog*>(dialog)->accept();
    });
  } else {
    user.expectMessageStartingWith(
        QStringLiteral("A conexão com o servidor de banco de dados foi perdida."), QStringLiteral("OK"));
  }
  user.start();
  leaveCompanyBox(window);
  user.stop();
  EXPECT_EQ(user.seen().size(), 1) << user.seen().join(", ").toStdString();
  if (synced) {
    EXPECT_TRUE(memo.startsWith(QStringLiteral("O servidor de banco de dados não pôde ser acessado.")))
        << memo.toStdString();
  }
  EXPECT_TRUE(window->isVisible()) << "the window stays open";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDBSync, FailingHandler, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterDBSync" : "WithoutDBSync"; });

}
}
