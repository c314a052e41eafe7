// The window's wait for long statements on a real connection: quick statements show no
// window, a slow one shows the progress window with what runs and the time, "&Cancelar"
// (or Esc, or the close box) only asks for the cancel and the window stays until the server
// has answered.
#include "GuiStatementWait.h"
#include "Database.h"
#include "Query.h"
#include "ScriptedUser.h"
#include "StatementCancelled.h"
#include "StatementProgressDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::ScriptedUser;

namespace {

QString scalar(Database& db, const QString& sql) {
  Query q(db);
  q.addLine(sql);
  q.open();
  return q.field(0).asString();
}

TEST(StatementProgressDialog, ShowsTheElapsedTimeInMinutesAndHours) {
  const struct {
    qint64 ms;
    const char* text;
  } cases[] = {{0, "Tempo decorrido: 00:00"},
               {59999, "Tempo decorrido: 00:59"},
               {65000, "Tempo decorrido: 01:05"},
               {3725000, "Tempo decorrido: 1:02:05"}};
  for (const auto& c : cases) EXPECT_EQ(StatementProgressDialog::elapsedText(c.ms).toStdString(), c.text);
}

TEST(StatementProgressDialog, CancellingOnlyAsksAndTheWindowStaysUntilFinished) {
  struct Way {
    const char* name;
    std::function<void(StatementProgressDialog&)> cancel;
  };
  const Way ways[] = {
      {"button", [](StatementProgressDialog& d) { QTest::mouseClick(d.B_Cancelar, Qt::LeftButton); }},
      {"Esc", [](StatementProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](StatementProgressDialog& d) { d.close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    StatementProgressDialog dialog;
    dialog.setActivity(QStringLiteral("Gerando o movimento contábil..."));
    QSignalSpy asked(&dialog, &StatementProgressDialog::cancelRequested);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.B_Cancelar->text(), QStringLiteral("&Cancelar"));
    way.cancel(dialog);
    way.cancel(dialog);  // asked twice: one request
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.cancelling());
    EXPECT_FALSE(dialog.B_Cancelar->isEnabled());
    EXPECT_EQ(dialog.L_Atividade->text(), StatementProgressDialog::cancellingText());
    dialog.finish();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

class GuiStatementWaitTest : public ::testing::Test {
protected:
  Database db{QStringLiteral("Data_Base")};
  ScriptedUser user;
};

TEST_F(GuiStatementWaitTest, AQuickStatementShowsNoWindow) {
  GuiStatementWait wait(nullptr, QStringLiteral("Contando as inconsistências..."));
  StatementWaitScope scope(db, &wait);
  EXPECT_EQ(scalar(db, QStringLiteral("select 6 from pg_sleep(0.05)")), "6");
  EXPECT_EQ(user.progressWindows(), 0);
}

TEST_F(GuiStatementWaitTest, ASlowStatementShowsWhatRunsAndEndsTheWindowWithIt) {
  GuiStatementWait wait(nullptr, QStringLiteral("Gerando o movimento contábil..."));
  StatementWaitScope scope(db, &wait);
  QString activity, elapsed;
  user.actIn(QStringLiteral("StatementProgressDialog"), [&](QDialog* w) {
    auto* progress = qobject_cast<StatementProgressDialog*>(w);
    ASSERT_NE(progress, nullptr);
    activity = progress->L_Atividade->text();
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));  // closed by the statement's end
    elapsed = progress->L_Tempo->text();
  });
  // Long enough past the first whole second for several of the clock's ticks to land there.
  EXPECT_EQ(scalar(db, QStringLiteral("select 9 from pg_sleep(2.2)")), "9");
  EXPECT_EQ(activity, QStringLiteral("Gerando o movimento contábil..."));
  EXPECT_TRUE(elapsed.startsWith(QStringLiteral("Tempo decorrido: 00:0")) &&
              elapsed != StatementProgressDialog::elapsedText(0))
      << elapsed.toStdString();  // a second or so, counted while it ran
  EXPECT_FALSE(wait.cancelRequested());
}

TEST_F(GuiStatementWaitTest, CancellingFromTheWindowCancelsTheStatementAndWhatFollows) {
  GuiStatementWait wait(nullptr, QStringLiteral("Gerando o movimento contábil..."));
  StatementWaitScope scope(db, &wait);
  user.actIn(QStringLiteral("StatementProgressDialog"), [](QDialog* w) {
    QTest::mouseClick(qobject_cast<StatementProgressDialog*>(w)->B_Cancelar, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
  });
  EXPECT_THROW(scalar(db, QStringLiteral("select pg_sleep(30)")), StatementCancelled);
  EXPECT_TRUE(wait.cancelRequested());
  EXPECT_THROW(scalar(db, QStringLiteral("select 1")), StatementCancelled);  // not sent
  StatementWaitScope none(db, nullptr);
  EXPECT_EQ(scalar(db, QStringLiteral("select 2")), "2");
}

}  // namespace
