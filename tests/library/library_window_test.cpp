// The posting window as the host leaves it open: what a later DBSync and a failing
// handler do to it, seen through the exports only.
// For QPixmapCache::totalUsed(), which the header declares only for tests.
#define Q_TEST_QPIXMAPCACHE
#include "LibraryHostFixture.h"
#include "ModalWindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPixmapCache>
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

QComboBox* box(QWidget* window, const char* name) { return window->findChild<QComboBox*>(QString::fromLatin1(name)); }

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

// What the style draws for a window goes into Qt's pixmap cache under keys made of the
// palette, the state and the size: a window that looks like the last one finds its pixmaps
// there instead of adding new ones. With a limit that evicts nothing, the cache's total
// (in MB) shows every new entry: forty openings with fresh keys add several MB.
TEST_F(LibraryWindow, ReopenedWindowsAddNothingToQtsPixmapCache) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  const int limit = QPixmapCache::cacheLimit();
  QPixmapCache::setCacheLimit(1024 * 1024);  // KB: nothing is evicted
  auto openPaintAndClose = [this] {
    ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
    QPointer<QWidget> window = postingWindow();
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->grab();  // every control painted, whatever the platform flushed so far
    QApplication::processEvents();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
  };
  for (int i = 0; i < 3; ++i) openPaintAndClose();
  const int before = QPixmapCache::totalUsed();
  ASSERT_GT(before, 0) << "the windows' controls draw through the cache";
  for (int i = 0; i < 40; ++i) openPaintAndClose();
  EXPECT_EQ(QPixmapCache::totalUsed(), before);
  QPixmapCache::setCacheLimit(limit);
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
    struct stat st {};
    if (fd == hostFd || fd == dirfd(fds) || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    if (peerOf(fd) != server) continue;
    shutdown(fd, SHUT_RDWR);
    ++cut;
  }
  closedir(fds);
  ASSERT_EQ(cut, 1) << "the library holds exactly one connection of its own";
}

// A failure in a handler of the open window goes to the error dialog, on the connection the
// host handed over as on the library's own (no DBSync): the database's message for it when
// the lookup works, a short sentence when the server cannot be reached, and the technical
// text kept for "Copiar informações técnicas".
enum class Failure {
  HostConnectionLost,  // after DBSync: the host's session goes away
  OwnConnectionLost,   // no DBSync: the connection the library opened goes away
  OwnSessionReadOnly,  // no DBSync: the simulation cannot write; the lookup still works
};

struct FailureCase {
  const char* name;
  Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingHandler : public LibraryWindow, public ::testing::WithParamInterface<FailureCase> {
protected:
  void SetUp() override {
    setenv("TARVO_ROLE_PASSWORD", tarvo::test::kRolePassword, 1);
    LibraryWindow::SetUp();
  }
  void TearDown() override {
    LibraryWindow::TearDown();
    unsetenv("TARVO_ROLE_PASSWORD");
    unsetenv("PGOPTIONS");
  }
};

// What the user saw of the error dialog: the memo and the copied technical report.
struct ErrorDialogSeen {
  QString memo;
  QString report;
};

TEST_P(FailingHandler, ReachesTheErrorDialogWithOrWithoutDBSync) {
  const Failure failure = GetParam().failure;
  execRaw(host_.get(), "call tarvo.pkg_tarvo$set_empresa(1)");
  if (failure == Failure::HostConnectionLost) {
    ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  }
  // Read by libpq when the library opens its own connection, with the window.
  if (failure == Failure::OwnSessionReadOnly) setenv("PGOPTIONS", "-c default_transaction_read_only=on", 1);
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = postingWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_GT(box(window, "DBLookupComboBox1")->count(), 0);

  if (failure == Failure::HostConnectionLost) shutdown(PQsocket(host_.get()), SHUT_RDWR);
  if (failure == Failure::OwnConnectionLost) {
    cutLibrarysOwnConnection(host_.get());
    if (HasFatalFailure()) return;
  }

  ErrorDialogSeen seen;
  ModalWindowDriver user;
  user.expectWindow(kErrorDialog, [&](QWidget* dialog) {
    seen.memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    dialog->findChild<QAction*>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
    seen.report = QGuiApplication::clipboard()->text();
    static_cast<QDialog*>(dialog)->accept();
  });
  user.start();
  if (failure == Failure::OwnSessionReadOnly) {
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("b_inconsitencia")), Qt::LeftButton);
  } else {
    leaveCompanyBox(window);
  }
  user.stop();
  EXPECT_EQ(user.seen(), QStringList{QStringLiteral("window: ") + kErrorDialog});

  const QString technicalHead = QStringLiteral("****** Mensagem Técnica ******\r\n");
  const qsizetype at = seen.report.indexOf(technicalHead);
  ASSERT_GE(at, 0) << seen.report.toStdString();
  const QString technical = seen.report.mid(at + technicalHead.size()).chopped(2);
  if (failure == Failure::OwnSessionReadOnly) {
    EXPECT_TRUE(technical.contains(QStringLiteral("read-only transaction"))) << technical.toStdString();
    // The database's message for the failure, as it derives it.
    PgConnPtr other = connectRaw();
    const QByteArray text = technical.toUtf8();
    const char* values[] = {text.constData()};
    PGresult* r =
        PQexecParams(other.get(), "select tarvo.pkg_erro$mensagem_erro($1)", 1, nullptr, values, nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    const QString derived = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    EXPECT_FALSE(derived.isEmpty());
    EXPECT_EQ(seen.memo, derived);
  } else {
    EXPECT_TRUE(seen.memo.startsWith(QStringLiteral("O servidor de banco de dados não pôde ser acessado.")))
        << seen.memo.toStdString();
    // The library's sentence, then libpq's own words, then the state.
    EXPECT_TRUE(
        technical.startsWith(QStringLiteral("A conexão com o servidor de banco de dados foi perdida.\nDETAIL: ")))
        << technical.toStdString();
    EXPECT_TRUE(technical.endsWith(QStringLiteral("SQLSTATE: 08006"))) << technical.toStdString();
  }
  EXPECT_TRUE(window->isVisible()) << "the window stays open";
}

INSTANTIATE_TEST_SUITE_P(Connections, FailingHandler,
                         ::testing::Values(FailureCase{"HostConnectionLostAfterDBSync", Failure::HostConnectionLost},
                                           FailureCase{"OwnConnectionLostWithoutDBSync", Failure::OwnConnectionLost},
                                           FailureCase{"OwnSessionReadOnlyWithoutDBSync", Failure::OwnSessionReadOnly}),
                         [](const auto& info) { return std::string(info.param.name); });
}
}
