// TARVO_SQL_LOG names a file that receives one entry per statement, secrets masked.
#include "DataTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo;

TEST(StatementLogFile, AppendsEveryStatementWithoutSecretsReadableByItsOwnerOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sql.log");
  qputenv("TARVO_SQL_LOG", path.toUtf8());  // read when the log is first used
  ASSERT_TRUE(StatementLog::instance().enabled());
  const QStringList secrets = {"SEGREDO987", "SEG REDO", ";SEGREDO", "SEG'RE\"DO", "SEG\nREDO"};
  {
    Database db("Data_Base");
    Query q(db);
    q.addLine("select :codigo x, :nota n");
    q.addLine("  from dual");
    q.setFloat("CODIGO", 12.5);
    q.setString("NOTA", "linha 1\nlinha 2\r\nlinha 3");
    q.open();
    for (const QString& secret : secrets) {
      q.setSql({"SET ROLE NO_SUCH_ROLE IDENTIFIED BY " + secret});
      EXPECT_ANY_THROW(q.execute());
    }
  }
  struct stat st {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "business data: only the owner reads the log it creates";

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(log.contains("select :codigo x, :nota n\n  from dual\n")) << log.toStdString();
  EXPECT_TRUE(log.contains(":CODIGO=12.5 (float)")) << log.toStdString();
  EXPECT_TRUE(log.contains("--   :NOTA='linha 1\n--  | linha 2\n--  | linha 3' (string)\n")) << log.toStdString();
  EXPECT_TRUE(log.contains("1 rows"));
  EXPECT_EQ(log.count("SET ROLE NO_SUCH_ROLE IDENTIFIED BY ********\n"), secrets.size()) << log.toStdString();
  for (const char* piece : {"SEGREDO", "REDO", "SEG"})
    EXPECT_FALSE(log.contains(piece)) << piece << "\n" << log.toStdString();
  EXPECT_EQ(log.count(QRegularExpression("^-- \\d{4}-", QRegularExpression::MultilineOption)), 1 + secrets.size());
  // The server's error has more than one line: each continues under the entry's marker,
  // so the only unmarked lines are the statements themselves.
  EXPECT_EQ(log.count(QRegularExpression("^--  \\| SQLSTATE: \\w{5}$", QRegularExpression::MultilineOption)),
            secrets.size())
      << log.toStdString();
  QStringList statementLines;
  for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts))
    if (!line.startsWith("--")) statementLines << line;
  QStringList expected = {"select :codigo x, :nota n", "  from dual"};
  for (qsizetype i = 0; i < secrets.size(); ++i) expected << "SET ROLE NO_SUCH_ROLE IDENTIFIED BY ********";
  EXPECT_EQ(statementLines, expected) << log.toStdString();
}

namespace {

QStringList warnings;
void keepWarning(QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; }

uid_t nobody() {
  const passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_uid : uid_t(65534);
}

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

StatementLogEntry entry() {
  StatementLogEntry e;
  e.oracleText = "SET ROLE TARVO_USER IDENTIFIED BY SEGREDO";
  e.boundValues = {"conninfo='host=h password=SEGREDO' (string)"};
  e.outcome = "ok";
  return e;
}

}

// What another user (or anyone who can write in the folder) leaves at the log's name never
// receives the log, never changes mode and never blocks the program; the log says so once and
// the work goes on. A file of the caller's keeps the mode its owner gave it.
TEST(StatementLogFile, AHostileTargetIsNeverWrittenNorChangedAndIsToldOnce) {
  QTemporaryDir dir;
  const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  const QByteArray before = "someone else's data\n";
  const auto othersFile = [&](const QString& p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    ASSERT_EQ(chmod(QFile::encodeName(p).constData(), 0644), 0);
    ASSERT_EQ(chown(QFile::encodeName(p).constData(), nobody(), gid_t(-1)), 0);
  };
  othersFile(at("victim"));
  ASSERT_TRUE(QFile::link(at("victim"), at("link-to-victim")));
  ASSERT_TRUE(QFile::link(at("nowhere"), at("dangling-link")));
  othersFile(at("others-log"));
  ASSERT_EQ(mkfifo(QFile::encodeName(at("fifo")).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkpath(at("folder")));
  struct Row {
    QString path;
    const char* says;
  };
  const std::vector<Row> rows = {{at("link-to-victim"), "é um link simbólico"},
                                 {at("dangling-link"), "é um link simbólico"},
                                 {at("others-log"), "pertence a outro usuário"},
                                 {at("fifo"), "não é um arquivo comum"},
                                 {at("folder"), "é uma pasta"},
                                 {at("missing-folder/sql.log"), ""},
                                 {QStringLiteral("/dev/null"), "não é um arquivo comum"}};
  const mode_t nullMode = modeOf("/dev/null");
  const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    warnings.clear();
    StatementLog::instance().setFile(row.path);
    for (int i = 0; i < 3; ++i) StatementLog::instance().record(entry());  // returns: nothing blocks
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(
        warnings[0].startsWith("O log de instruções (TARVO_SQL_LOG) não está sendo gravado: \"" + row.path + "\""))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(row.says))) << warnings[0].toStdString();
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(contents(at("victim")), before);
  EXPECT_EQ(modeOf(at("victim")), 0644u);
  EXPECT_EQ(contents(at("others-log")), before);
  EXPECT_EQ(modeOf(at("others-log")), 0644u);
  EXPECT_EQ(modeOf(at("fifo")), 0644u);
  EXPECT_EQ(modeOf("/dev/null"), nullMode);
  EXPECT_FALSE(QFileInfo::exists(at("nowhere"))) << "a dangling link is not followed to create its target";

  // The caller's own file, made readable by its owner's choice: written, mode kept.
  const QString own = at("own.log");
  {
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(chmod(QFile::encodeName(own).constData(), 0644), 0);
  StatementLog::instance().setFile(own);
  StatementLog::instance().record(entry());
  EXPECT_EQ(modeOf(own), 0644u);
  const QString log = QString::fromUtf8(contents(own));
  EXPECT_TRUE(log.contains("SET ROLE TARVO_USER IDENTIFIED BY ********")) << log.toStdString();
  EXPECT_TRUE(log.contains("password=********")) << log.toStdString();
  EXPECT_FALSE(log.contains("SEGREDO")) << log.toStdString();
  StatementLog::instance().setFile(QString());
}
