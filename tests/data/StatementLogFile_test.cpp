// TARVO_SQL_LOG names a file that receives one entry per statement, secrets masked.
#include "DataTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

TEST(StatementLogFile, AppendsEveryStatementWithoutSecrets) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sql.log");
  qputenv("TARVO_SQL_LOG", path.toUtf8());  // read when the log is first used
  ASSERT_TRUE(StatementLog::instance().enabled());
  {
    Database db("Data_Base");
    Query q(db);
    q.addLine("select :codigo x");
    q.addLine("  from dual");
    q.setFloat("CODIGO", 12.5);
    q.open();
    q.setSql({"SET ROLE NO_SUCH_ROLE IDENTIFIED BY SEGREDO987"});
    EXPECT_ANY_THROW(q.execute());
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(log.contains("select :codigo x\n  from dual\n")) << log.toStdString();
  EXPECT_TRUE(log.contains(":CODIGO=12.5 (float)")) << log.toStdString();
  EXPECT_TRUE(log.contains("1 rows"));
  EXPECT_TRUE(log.contains("SET ROLE NO_SUCH_ROLE IDENTIFIED BY ********"));
  EXPECT_TRUE(log.contains("error: "));
  EXPECT_FALSE(log.contains("SEGREDO987"));
  EXPECT_EQ(log.count(QRegularExpression("^-- \\d{4}-", QRegularExpression::MultilineOption)), 2);
}
