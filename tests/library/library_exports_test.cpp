// The library driven as a plain C++ host drives it: dlopen, the C exports, dlclose.
#include "LibraryHostFixture.h"
#include "ModalWindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tarvo::test {
namespace {

const QString kPostingWindow = QStringLiteral("tarvo::TF_ProcessarContabilizacao");
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

int visiblePostingWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kPostingWindow == QLatin1String(w->metaObject()->className())) ++n;
  return n;
}

void closeWindow(QWidget* w) { static_cast<QDialog*>(w)->reject(); }

using LibraryExports = LibraryHostFixture;

TEST_F(LibraryExports, DBSyncTakesTheHandOverRowsAndBringsItsOwnApplicationToAPlainHost) {
  writeHandOver({{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "1"}});
  ASSERT_EQ(sessionRows(), 2);
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_EQ(sessionRows(), 0) << "the hand-over rows are deleted by the library";
  EXPECT_NE(QApplication::instance(), nullptr) << "the library brings its own application";
}

struct ClockCase {
  int skewMinutes;
  bool modal;
  bool windowShown;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.skewMinutes << " min, " << (c.modal ? "modal" : "non-modal");
}

class ClockCheck : public LibraryHostFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCheck, ModalOpeningIsGuardedByTheServerClock) {
  const ClockCase c = GetParam();
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  shiftServerClock(c.skewMinutes);
  ModalWindowDriver user;
  if (c.modal && c.windowShown) user.expectWindow(kPostingWindow, closeWindow);
  if (c.modal && !c.windowShown) user.expectMessage(kClockWarning, QStringLiteral("OK"));
  user.start();
  ASSERT_EQ(openWindow(c.modal), TARVO_OK) << lastError();
  user.stop();
  if (c.modal) {
    EXPECT_EQ(visiblePostingWindows(), 0) << "a modal posting window is destroyed on return";
  } else {
    EXPECT_EQ(visiblePostingWindows(), 1) << "non-modal: shown whatever the clock says";
    EXPECT_TRUE(user.seen().isEmpty()) << user.seen().join(", ").toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Skews, ClockCheck,
                         ::testing::Values(ClockCase{179, true, true}, ClockCase{-179, true, true},
                                           ClockCase{181, true, false}, ClockCase{-181, true, false},
                                           ClockCase{181, false, true}, ClockCase{-181, false, true}));

TEST_F(LibraryExports, TwoNonModalCallsLeaveTwoWindowsOpen) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  EXPECT_EQ(visiblePostingWindows(), 2);
}

TEST_F(LibraryExports, LibExitTwiceDoesNothingTheSecondTime) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  EXPECT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), nullptr) << "the library's own application is gone";
  EXPECT_EQ(libExit(), TARVO_OK) << lastError();
  // The adopted connection belongs to the host and still works.
  EXPECT_EQ(scalarRaw(host_.get(), "select 1"), "1");
}

TEST_F(LibraryExports, UnloadsCleanlyAndLoadsAgainInOneProcess) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    writeHandOver({{"LANGUAGE", "1"}});
    ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
    ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
    ASSERT_EQ(libExit(), TARVO_OK) << lastError();
    unload();
    EXPECT_FALSE(libraryStillMapped()) << "dlclose must really unload the library";
    load();
  }
  EXPECT_EQ(scalarRaw(host_.get(), "select 1"), "1");
}

// What the library leaves to run after a call (the font database it reads on a thread of its
// own from the first DBSync on) must be over when LibExit returns: a host may release and
// unload it at once, and the next start is a fresh one whose window is complete.
TEST_F(LibraryExports, ReleasedAndUnloadedRightAfterACallItStartsAfreshWithACompleteWindow) {
  execRaw(host_.get(), "call tarvo.pkg_tarvo$set_empresa(1)");  // the host's company: all lists load
  for (const bool withWindow : {false, true}) {
    SCOPED_TRACE(withWindow ? "right after the window call" : "right after DBSync");
    ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
    if (withWindow) {
      ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
    }
    ASSERT_EQ(libExit(), TARVO_OK) << lastError();
    EXPECT_EQ(QApplication::instance(), nullptr);
    unload();
    EXPECT_FALSE(libraryStillMapped()) << "dlclose must really unload the library";
    load();
  }
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kPostingWindow == QLatin1String(w->metaObject()->className())) window = w;
  ASSERT_NE(window, nullptr);
  for (const char* name : {"DBLookupComboBox1", "DBLookupComboBox2", "DBLookupComboBox3"}) {
    auto* box = window->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    EXPECT_GT(box->count(), 0) << name;
  }
  // The window's font, read while the database was still being read aside: the mapped one.
  EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(scalarRaw(host_.get(), "select 1"), "1");
}

TEST_F(LibraryExports, FailuresReachTheHostAsACodeAndAText) {
  EXPECT_EQ(DBSync_(0, 0, 0), TARVO_FAILED);
  EXPECT_FALSE(lastError().empty());
  // A session without rights on the session table: the server's refusal reaches the host.
  PgConnPtr demo = connectRaw("tarvo_demo");
  EXPECT_EQ(DBSync_(0, reinterpret_cast<uintptr_t>(demo.get()), 0), TARVO_FAILED);
  EXPECT_NE(lastError().find("42501"), std::string::npos) << lastError();
  // The next successful call clears the text.
  EXPECT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_TRUE(lastError().empty());
}

TEST_F(LibraryExports, CallsFromAnotherThreadAreRefused) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  int rc = -1;
  std::thread other([&] { rc = openWindow(false); });
  other.join();
  EXPECT_EQ(rc, TARVO_REFUSED);
  EXPECT_EQ(visiblePostingWindows(), 0);
}

class LibraryWithoutHandOver : public LibraryHostFixture {
protected:
  void SetUp() override {
    logPath_ = dir_.filePath(QStringLiteral("sql.log"));
    setenv("TARVO_SQL_LOG", logPath_.toUtf8().constData(), 1);
    setenv("TARVO_ROLE_PASSWORD", tarvo::test::kRolePassword, 1);
    LibraryHostFixture::SetUp();
  }
  QTemporaryDir dir_;
  QString logPath_;
};

TEST_F(LibraryWithoutHandOver, OpensItsOwnConnectionWithTheAfterConnectSteps) {
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  EXPECT_EQ(visiblePostingWindows(), 1);
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  QFile log(logPath_);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  const int role = text.indexOf(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY"));
  const int nls = text.indexOf(QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;"));
  const int company = text.indexOf(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
  EXPECT_GE(role, 0) << text.toStdString();
  EXPECT_LT(role, nls);
  EXPECT_LT(nls, company);
  EXPECT_FALSE(text.contains(QLatin1String(tarvo::test::kRolePassword))) << "the role password never reaches the log";
}

// One statement of the log: its text and its bound values ("name=value (type)").
struct SentStatement {
  QString text;
  QStringList values;
};

// The log's entries: a header line "-- <time> ..." opens each, the statement's lines
// follow, then one "--   :" line per bound value.
std::vector<SentStatement> readStatementLog(const QString& path) {
  QFile log(path);
  if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  std::vector<SentStatement> sent;
  QStringList lines;
  const auto finish = [&] {
    if (!sent.empty()) sent.back().text = lines.join(u'\n');
    lines.clear();
  };
  QString content = QString::fromUtf8(log.readAll());
  if (content.endsWith(u'\n')) content.chop(1);  // the last entry's end, not an empty line
  for (const QString& line : content.split(u'\n')) {
    if (line.startsWith(QStringLiteral("--   :"))) {
      if (!sent.empty()) sent.back().values << line.mid(6);
    } else if (line.startsWith(QStringLiteral("--  | "))) {
      continue;
    } else if (line.startsWith(QStringLiteral("-- "))) {
      finish();
      sent.push_back({});
    } else if (!line.isEmpty() || !lines.isEmpty()) {
      lines << line;
    }
  }
  finish();
  return sent;
}

class StatementTexts : public LoggedLibraryHostFixture {};

// The texts the host's DBA sees and the stand-in's adapter is written for: sent exactly.
TEST_F(StatementTexts, TheHandOverAndTheLookupsSendTheirExactTexts) {
  writeHandOver({{"LANGUAGE", "1"}});
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  const std::vector<SentStatement> handOver = readStatementLog(logPath_);
  ASSERT_EQ(handOver.size(), 2u);
  EXPECT_EQ(handOver[0].text.toStdString(),
            "select * from tarvo.tarvo_session where name like '*BDE*%' order by n_value");
  EXPECT_EQ(handOver[1].text.toStdString(), "delete tarvo.tarvo_session where name like '*BDE*%'");
  for (const SentStatement& s : handOver) EXPECT_TRUE(s.values.isEmpty()) << s.text.toStdString();

  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  const std::vector<SentStatement> all = readStatementLog(logPath_);
  ASSERT_GT(all.size(), handOver.size());
  // The clock comes first: it is read before the window is shown.
  EXPECT_EQ(all[handOver.size()].text.toStdString(), "SELECT SYSDATE \"Data\" FROM DUAL");
  int companyReads = 0;
  for (const SentStatement& s : all)
    if (s.text.contains(QStringLiteral("Get_Empresa"), Qt::CaseInsensitive)) {
      ++companyReads;
      EXPECT_EQ(s.text.toStdString(), "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual");
    }
  EXPECT_EQ(companyReads, 1) << "the window reads the session's company once when shown";
}

}
}
