// A newcomer's first steps as the README gives them: where the command is in the build tree,
// and the throwaway cluster started by root from a folder the server's user cannot enter.
#include "InstallTestSupport.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tarvo::test;

namespace {

const QString kPgCluster = QString::fromUtf8(kSourceDir) + QStringLiteral("/scripts/pgcluster");

// A folder only root may enter, like root's home where a clone usually sits.
struct PrivateFolder {
  QTemporaryDir dir;
  PrivateFolder() { QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
};

Ran pgcluster(const QStringList& args, const QString& workDir) {
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));  // root's, with runuser
  return runProgram(kPgCluster, args, env, workDir, 120000);
}

}  // namespace

TEST(FirstSteps, ReadmeNamesWhereTheBuildPutsTheCommand) {
  QFile readme(QString::fromUtf8(kSourceDir) + QStringLiteral("/README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString place = QStringLiteral("build/") + QDir(QString::fromUtf8(kBinaryDir)).relativeFilePath(QStringLiteral(TARVO_POST_EXE));
  EXPECT_TRUE(QString::fromUtf8(readme.readAll()).contains(place)) << place.toStdString();
}

TEST(FirstSteps, RootStartsAndStopsAClusterFromAFolderTheServersUserCannotEnter) {
  if (geteuid() != 0) GTEST_SKIP() << "only root hands the server to the user postgres";
  PrivateFolder clone;
  QTemporaryDir parent;  // reachable by everyone, as /tmp is
  QFile::setPermissions(parent.path(), QFile::permissions(parent.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
  const QString cluster = parent.filePath(QStringLiteral("cluster"));

  const Ran start = pgcluster({QStringLiteral("start"), cluster, QStringLiteral("none")}, clone.dir.path());
  EXPECT_EQ(start.exitCode, 0) << start.err.toStdString();
  EXPECT_TRUE(start.out.contains(QStringLiteral("PGHOST=%1/sock").arg(cluster))) << start.out.toStdString();
  const Ran stop = pgcluster({QStringLiteral("stop"), cluster}, clone.dir.path());
  EXPECT_EQ(stop.exitCode, 0);
  // Neither tool complains about the folder it was started from.
  EXPECT_EQ((start.err + stop.err).toStdString(), "");
  EXPECT_FALSE(QFileInfo::exists(cluster));
}

TEST(FirstSteps, AClusterFolderTheServersUserCannotReachIsRefusedWithTheReason) {
  if (geteuid() != 0) GTEST_SKIP() << "only root hands the server to the user postgres";
  PrivateFolder home;
  const QString cluster = home.dir.filePath(QStringLiteral("cluster"));
  const Ran start = pgcluster({QStringLiteral("start"), cluster, QStringLiteral("none")}, QStringLiteral("/"));
  EXPECT_EQ(start.exitCode, 1);
  EXPECT_TRUE(start.err.contains(QStringLiteral("cannot reach %1").arg(cluster))) << start.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(cluster));
}
