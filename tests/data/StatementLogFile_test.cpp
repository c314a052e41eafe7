// TARVO_SQL_LOG names a file that receives one entry per statement, secrets masked.
#include "DataTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tarvo;

TEST(StatementLogFile, AppendsEveryStatementWithoutSecretsReadableByItsOwnerOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sql.log");
  {
    // A file someone made before, readable by all: the log narrows it.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                          QFileDevice::ReadOther);
  }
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
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "business data: only the owner reads the log";

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(log.contains("select :codigo x, :nota n\n  from dual\n")) << log.toStdString();
  EXPECT_TRUE(log.contains(":CODIGO=12.5 (float)")) << log.toStdString();
  EXPECT_TRUE(log.contains("--   :NOTA='linha 1\n--  | linha 2\n--  | linha 3' (string)\n"))
      << log.toStdString();
  EXPECT_TRUE(log.contains("1 rows"));
  EXPECT_EQ(log.count("SET ROLE NO_SUCH_ROLE IDENTIFIED BY ********\n"), secrets.size()) << log.toStdString();
  for (const char* piece : {"SEGREDO", "REDO", "SEG"})
    EXPECT_FALSE(log.contains(piece)) << piece << "\n" << log.toStdString();
  EXPECT_EQ(log.count(QRegularExpression("^-- \\d{4}-", QRegularExpression::MultilineOption)),
            1 + secrets.size());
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
