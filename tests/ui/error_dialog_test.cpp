// The error dialog against the real database: the message lookup, the clipboard report,
// the marker test, failures of the lookup itself, closing by keyboard.
#include "WindowChildren.h"
#include "Database.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "ErrorDialogArt.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "ScriptedUser.h"
#include "SilentAbort.h"
#include "StatementLog.h"
#include "TestEnvironment.h"
#include "TestSession.h"
#include "TF_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QtTest/QTest>
#include "QtPrinters.h"
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::ScriptedUser;

namespace {

// What the database's own routine answers for a failure text, asked on a connection of
// the test's own, with line breaks as the dialog must show them.
QString databaseMessageFor(const QString& failure) {
  auto conn = tarvo::test::connectRaw();
  const QByteArray text = failure.toUtf8();
  const char* values[] = {text.constData()};
  PGresult* r = PQexecParams(conn.get(), "select tarvo.pkg_erro$mensagem_erro($1::text)", 1, nullptr, values, nullptr,
                             nullptr, 0);
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
  QString message = PQgetisnull(r, 0, 0) ? QString() : QString::fromUtf8(PQgetvalue(r, 0, 0));
  PQclear(r);
  return message;
}

QStringList lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

// What the user saw while the dialog was up.
struct SeenDialog {
  bool shown = false;
  QString memoPlain;  // as the memo shows it
  QString memoText;   // the CR LF form
  QString technical;
  bool memoHasFocus = false;
};

class ErrorDialog : public testing::Test {
protected:
  void SetUp() override {
    conn_ = tarvo::test::TestSession::connect();
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    conn_->handTo(*db_);
    dialog_ = std::make_unique<TF_Erro>();
  }
  void TearDown() override {
    setExceptionHook({});
    F_Erro = nullptr;
    dialog_.reset();
    db_.reset();
  }

  // Scripts the user: look at the dialog, optionally act, then press "&OK".
  void expectDialog(ScriptedUser& user, SeenDialog& seen, std::function<void(TF_Erro*)> alsoDo = {}) {
    user.actIn("F_Erro", [&seen, alsoDo](QDialog* w) {
      auto* d = static_cast<TF_Erro*>(w);
      seen.shown = true;
      seen.memoPlain = test::child<QPlainTextEdit>(d, "Memo1")->toPlainText();
      seen.memoText = d->memoText();
      seen.technical = d->sMensagemTecnica;
      seen.memoHasFocus = QApplication::focusWidget() == test::child<QPlainTextEdit>(d, "Memo1") ||
                          test::child<QPlainTextEdit>(d, "Memo1")->hasFocus();
      if (alsoDo) alsoDo(d);
      test::child<QToolButton>(d, "SpeedButton1")->click();
    });
  }

  std::unique_ptr<tarvo::test::TestSession> conn_;  // the host's session, through the run's driver
  std::unique_ptr<Database> db_;
  std::unique_ptr<TF_Erro> dialog_;
};

struct LookupCase {
  const char* name;
  const char* failure;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class ErrorDialogLookup : public ErrorDialog, public testing::WithParamInterface<LookupCase> {};

TEST_P(ErrorDialogLookup, ShowsTheDatabasesMessageAndKeepsTheTechnicalOne) {
  const QString failure = QString::fromUtf8(GetParam().failure);
  const QString expected = databaseMessageFor(failure);
  ScriptedUser user;
  SeenDialog seen;
  expectDialog(user, seen);

  dialog_->Translate(std::runtime_error(failure.toStdString()));

  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.technical, failure);
  EXPECT_EQ(seen.memoText, TF_Erro::normaliseLineBreaks(expected));
  EXPECT_EQ(seen.memoPlain, QString(expected).replace("\r\n", "\n"));
  EXPECT_TRUE(seen.memoHasFocus);
  EXPECT_FALSE(dialog_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorDialogLookup,
    testing::Values(LookupCase{"constraint_by_name",
                               "duplicate key value violates unique constraint \"pk_empresa\"\n"
                               "DETAIL: Key (codigo_empresa)=(1) already exists.\nSQLSTATE: 23505"},
                    LookupCase{"raised_by_a_routine", "A empresa informada não possui filiais.\nSQLSTATE: P0001"},
                    LookupCase{"class_of_failure", "division by zero\nSQLSTATE: 22012"},
                    LookupCase{"two_line_message", "server closed the connection unexpectedly\nSQLSTATE: 08006"},
                    LookupCase{"unknown_failure", "Falha sem código nenhum"},
                    LookupCase{"oracle_code", "ORA-00001: unique constraint (TARVO.PK_EMPRESA) violated"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorDialog, LookupRunsTheExactStatementWithTheWholeMessageBound) {
  const QString failure = QStringLiteral("linha 1\nlinha 2 com 'aspas' e :1\nSQLSTATE: 23505");
  ScriptedUser user;
  SeenDialog seen;
  expectDialog(user, seen);
  StatementLog::instance().startCapture();
  dialog_->Translate(std::runtime_error(failure.toStdString()));
  const auto entries = StatementLog::instance().takeCaptured();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].oracleText, "select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual");
  ASSERT_EQ(entries[0].boundValues.size(), 1);
  EXPECT_TRUE(entries[0].boundValues[0].startsWith("1=")) << entries[0].boundValues[0].toStdString();
  EXPECT_TRUE(entries[0].boundValues[0].contains("linha 2 com 'aspas' e :1"));
  EXPECT_EQ(seen.memoText, TF_Erro::normaliseLineBreaks(databaseMessageFor(failure)));
}

TEST_F(ErrorDialog, ClipboardReportHoldsBothMessagesLineByLine) {
  // A multi-line message from the database and a one-line technical text.
  const QString failure = QStringLiteral(
      "update or delete on table \"empresa\" violates foreign key "
      "constraint \"fk_movimento_empresa\" SQLSTATE: 23503");
  const QStringList displayed = lines(TF_Erro::normaliseLineBreaks(databaseMessageFor(failure)));
  ASSERT_GE(displayed.size(), 2) << "the fixture needs a message of several lines";
  ScriptedUser user;
  SeenDialog seen;
  QApplication::clipboard()->clear();
  expectDialog(user, seen, [](TF_Erro* d) { test::child<QAction>(d, "Copiarinformaestcnicas1")->trigger(); });

  dialog_->Translate(std::runtime_error(failure.toStdString()));

  QStringList expected{"****** Mensagem Exibida ******"};
  expected << displayed << "" << QStringLiteral("****** Mensagem Técnica ******") << failure << "";
  EXPECT_EQ(lines(QApplication::clipboard()->text()), expected);
  EXPECT_TRUE(QApplication::clipboard()->text().endsWith(failure + "\r\n"));
}

TEST_F(ErrorDialog, SecondErrorReplacesBothTexts) {
  const QString first = QStringLiteral("division by zero\nSQLSTATE: 22012");
  const QString second = QStringLiteral("A conta contábil não existe.\nSQLSTATE: P0001");
  ScriptedUser user;
  SeenDialog seenFirst, seenSecond;
  expectDialog(user, seenFirst);
  expectDialog(user, seenSecond, [](TF_Erro* d) { test::child<QAction>(d, "Copiarinformaestcnicas1")->trigger(); });

  dialog_->Translate(std::runtime_error(first.toStdString()));
  dialog_->Translate(std::runtime_error(second.toStdString()));

  const QString secondDisplayed = TF_Erro::normaliseLineBreaks(databaseMessageFor(second));
  ASSERT_NE(secondDisplayed, TF_Erro::normaliseLineBreaks(databaseMessageFor(first)));
  EXPECT_EQ(seenSecond.technical, second);
  EXPECT_EQ(seenSecond.memoText, secondDisplayed);
  const QString report = QApplication::clipboard()->text();
  EXPECT_EQ(report, dialog_->technicalReport());
  EXPECT_FALSE(report.contains("division by zero"));
  EXPECT_FALSE(report.contains(seenFirst.memoText));
  EXPECT_TRUE(report.contains(secondDisplayed));
}

TEST_F(ErrorDialog, EmptyMessageIsStillLookedUpAndShown) {
  ScriptedUser user;
  SeenDialog seen;
  expectDialog(user, seen);
  StatementLog::instance().startCapture();
  dialog_->Translate(std::runtime_error(""));
  const auto entries = StatementLog::instance().takeCaptured();
  ASSERT_TRUE(seen.shown);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].boundValues.value(0).startsWith("1=''")) << entries[0].boundValues.value(0).toStdString();
  EXPECT_EQ(seen.technical, "");
  EXPECT_EQ(seen.memoText, TF_Erro::normaliseLineBreaks(databaseMessageFor("")));
}

struct MarkerCase {
  const char* name;
  const char* message;
  bool branchInstalled;
  bool expectBranch;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class ErrorDialogMarker : public ErrorDialog, public testing::WithParamInterface<MarkerCase> {};

TEST_P(ErrorDialogMarker, OnlyTheExactCaseMarkerLeavesTheErrorBranch) {
  const auto& c = GetParam();
  QStringList branchSaw;
  if (c.branchInstalled) dialog_->setInconsistencyBranch([&](const QString& m) { branchSaw << m; });
  ScriptedUser user;
  SeenDialog seen;
  if (!c.expectBranch) expectDialog(user, seen);

  dialog_->Translate(std::runtime_error(c.message));

  EXPECT_EQ(seen.shown, !c.expectBranch);
  EXPECT_EQ(branchSaw.size(), c.expectBranch ? 1 : 0);
  if (c.expectBranch) {
    EXPECT_EQ(branchSaw.value(0), QString::fromUtf8(c.message));
  } else {
    EXPECT_EQ(seen.technical, QString::fromUtf8(c.message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorDialogMarker,
    testing::Values(MarkerCase{"marker_in_the_middle", "ORA-20001: CTB_ONLINE inconsistências", true, true},
                    MarkerCase{"marker_alone", "CTB_ONLINE", true, true},
                    MarkerCase{"lower_case", "ORA-20001: ctb_online inconsistências", true, false},
                    MarkerCase{"mixed_case", "Ctb_Online", true, false},
                    // Until the posting layer installs its branch, the marker is shown as an error.
                    MarkerCase{"no_branch_installed", "ORA-20001: CTB_ONLINE", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorDialog, SilentAbortShowsNothingAndLooksNothingUp) {
  F_Erro = dialog_.get();
  installErrorDialogHook();
  ScriptedUser user;  // nothing scripted: any window or box fails the test
  StatementLog::instance().startCapture();
  guarded([] { Abort(); });
  EXPECT_TRUE(StatementLog::instance().takeCaptured().empty());
  EXPECT_TRUE(user.shown().empty());
  EXPECT_EQ(dialog_->sMensagemTecnica, QString());
}

// A real failure from a handler travels the whole road: guard, hook, lookup, dialog.
TEST_F(ErrorDialog, FailureInAHandlerReachesTheDialogThroughTheHook) {
  F_Erro = dialog_.get();
  installErrorDialogHook();
  ScriptedUser user;
  SeenDialog seen;
  expectDialog(user, seen);
  QString failure;
  guarded([&] {
    try {
      Query q;
      q.addLine("select 1/0 from dual");
      q.open();
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
      throw;
    }
  });
  ASSERT_FALSE(failure.isEmpty());
  EXPECT_EQ(seen.technical, failure);
  EXPECT_EQ(seen.memoText, TF_Erro::normaliseLineBreaks(databaseMessageFor(failure)));
}

TEST_F(ErrorDialog, HookWithoutTheDialogShowsAPlainErrorBox) {
  F_Erro = nullptr;
  installErrorDialogHook();
  ScriptedUser user;
  user.answer(MessageKind::Error, "sem diálogo");
  guarded([] { throw std::runtime_error("sem diálogo"); });
}

struct LookupFailureCase {
  const char* name;
  std::function<void(tarvo::test::TestSession* libraryConnection, std::unique_ptr<Database>& db)> breakIt;
  const char* firstLine;  // of the memo; the second sends the user to the technical text
};

void PrintTo(const LookupFailureCase& c, std::ostream* os) { *os << c.name; }

class ErrorDialogLookupFails : public ErrorDialog, public testing::WithParamInterface<LookupFailureCase> {};

TEST_P(ErrorDialogLookupFails, ShowsAShortSentenceAndKeepsTheWholeTechnicalMessage) {
  GetParam().breakIt(conn_.get(), db_);
  const QString failure = QStringLiteral(
      "insert or update on table \"filial\" violates foreign "
      "key constraint \"fk_filial_empresa\"\nSQLSTATE: 23503");
  ScriptedUser user;
  SeenDialog seen;
  expectDialog(user, seen);
  dialog_->Translate(std::runtime_error(failure.toStdString()));
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.technical, failure);
  EXPECT_EQ(lines(seen.memoText),
            QStringList({QString::fromUtf8(GetParam().firstLine),
                         QStringLiteral("Use \"Copiar informações técnicas\" e envie as informações ao suporte.")}));
  // Two short lines fit the memo, which has no scroll bars.
  const QFontMetrics metrics(test::child<QPlainTextEdit>(dialog_.get(), "Memo1")->font());
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, test::child<QPlainTextEdit>(dialog_.get(), "Memo1")->width(), 1000),
                           Qt::TextWordWrap, seen.memoPlain);
  EXPECT_LE(needed.height(), test::child<QPlainTextEdit>(dialog_.get(), "Memo1")->height());
  EXPECT_TRUE(dialog_->technicalReport().endsWith(failure + QStringLiteral("\r\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorDialogLookupFails,
    testing::Values(LookupFailureCase{"connection_lost",
                                      [](tarvo::test::TestSession* c, std::unique_ptr<Database>&) {
                                        auto admin = tarvo::test::connectRaw();
                                        tarvo::test::execRaw(admin.get(), "select pg_terminate_backend(" +
                                                                              std::to_string(c->backendPid()) + ")");
                                      },
                                      "O servidor de banco de dados não pôde ser acessado."},
                    LookupFailureCase{"transaction_aborted",
                                      [](tarvo::test::TestSession* c, std::unique_ptr<Database>&) {
                                        tarvo::test::execRaw(c, "begin");
                                        EXPECT_ANY_THROW(tarvo::test::execRaw(c, "select 1/0"));
                                      },
                                      "O servidor de banco de dados não informou a mensagem deste erro."},
                    LookupFailureCase{"no_connection_named_Data_Base",
                                      [](tarvo::test::TestSession*, std::unique_ptr<Database>& db) { db.reset(); },
                                      "O servidor de banco de dados não pôde ser acessado."}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
  const char* name;
  std::function<void(TF_Erro*)> close;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ErrorDialogClose : public ErrorDialog, public testing::WithParamInterface<CloseCase> {};

TEST_P(ErrorDialogClose, ClosesWithOk) {
  ScriptedUser user;
  bool memoFocused = false;
  user.actIn("F_Erro", [&](QDialog* w) {
    auto* d = static_cast<TF_Erro*>(w);
    memoFocused = test::child<QPlainTextEdit>(d, "Memo1")->hasFocus();
    GetParam().close(d);
  });
  dialog_->Translate(std::runtime_error("division by zero\nSQLSTATE: 22012"));
  ASSERT_EQ(user.shown().size(), 1u);
  EXPECT_EQ(user.shown()[0].result, ModalResult::Ok);
  EXPECT_TRUE(memoFocused);
  EXPECT_EQ(dialog_->result(), static_cast<int>(ModalResult::Ok));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ErrorDialogClose,
    testing::Values(
        CloseCase{"ok_button",
                  [](TF_Erro* d) { QTest::mouseClick(test::child<QToolButton>(d, "SpeedButton1"), Qt::LeftButton); }},
        CloseCase{"enter_in_memo",
                  [](TF_Erro* d) { QTest::keyClick(test::child<QPlainTextEdit>(d, "Memo1"), Qt::Key_Return); }},
        CloseCase{"keypad_enter_in_memo",
                  [](TF_Erro* d) {
                    QTest::keyClick(test::child<QPlainTextEdit>(d, "Memo1"), Qt::Key_Enter, Qt::KeypadModifier);
                  }},
        CloseCase{"fechar_menu_item", [](TF_Erro* d) { test::child<QAction>(d, "Fechar1")->trigger(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog sits in the middle of the screen, whichever window is active.
TEST_F(ErrorDialog, IsCentredOnTheScreenNotOverTheActiveWindow) {
  QWidget host;
  host.setGeometry(10, 10, 200, 100);
  host.show();
  QApplication::setActiveWindow(&host);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  ScriptedUser user;
  QRect dialogArea, screenArea;
  user.actIn("F_Erro", [&](QDialog* w) {
    dialogArea = w->frameGeometry();
    screenArea = w->screen()->availableGeometry();
    test::child<QToolButton>(w, "SpeedButton1")->click();
  });
  dialog_->Translate(std::runtime_error("division by zero\nSQLSTATE: 22012"));
  ASSERT_FALSE(screenArea.isEmpty());
  EXPECT_EQ(dialogArea.size(), QSize(479, 208));
  EXPECT_EQ(dialogArea.center(), screenArea.center());
}

// Keys other than Enter do not close the dialog, and the memo stays read-only.
TEST_F(ErrorDialog, OtherKeysNeitherCloseNorEdit) {
  ScriptedUser user;
  bool stillOpen = false;
  QString before, after;
  user.actIn("F_Erro", [&](QDialog* w) {
    auto* d = static_cast<TF_Erro*>(w);
    before = test::child<QPlainTextEdit>(d, "Memo1")->toPlainText();
    QTest::keyClicks(test::child<QPlainTextEdit>(d, "Memo1"), "abc");
    QTest::keyClick(test::child<QPlainTextEdit>(d, "Memo1"), Qt::Key_Delete);
    stillOpen = d->isVisible();
    after = test::child<QPlainTextEdit>(d, "Memo1")->toPlainText();
    test::child<QToolButton>(d, "SpeedButton1")->click();
  });
  dialog_->Translate(std::runtime_error("division by zero\nSQLSTATE: 22012"));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(after, before);
}

}  // namespace

// A connection of the library's own that failed on a connection string with its password:
// neither the memo, the technical text, the clipboard report nor the lookup's bound text on
// the server holds it.
TEST_F(ErrorDialog, APasswordInTheFailureIsInNoTextOfTheDialog) {
  Database own(QStringLiteral("Data_Base_Own"));
  own.setParamsText(QStringLiteral("SERVER NAME=postgresql://tarvo_demo:SEGREDO%zzURI@localhost/tarvo"));
  std::string failure;
  try {
    own.open();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  ASSERT_FALSE(failure.empty());
  for (const std::string& text :
       {failure, std::string("connection failed for postgresql://u:SEGREDO@h/db password='SEGREDO 2'")}) {
    ScriptedUser user;
    SeenDialog seen;
    QApplication::clipboard()->clear();
    expectDialog(user, seen, [](TF_Erro* d) { test::child<QAction>(d, "Copiarinformaestcnicas1")->trigger(); });
    dialog_->Translate(std::runtime_error(text));
    ASSERT_TRUE(seen.shown);
    for (const QString& shown : {seen.memoPlain, seen.technical, QApplication::clipboard()->text()})
      EXPECT_FALSE(shown.contains("SEGREDO")) << shown.toStdString();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("********"));
  }
}
