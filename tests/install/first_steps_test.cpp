// A newcomer's first steps as the README gives them: where the command is in the build tree,
// the throwaway cluster started by root from a folder the server's user cannot enter, and the
// README's shell blocks run as written.
#include "InstallTestSupport.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace tarvo::test;

namespace {

const QString kPgCluster = QString::fromUtf8(kSourceDir) + QStringLiteral("/scripts/pgcluster");

// A folder only root may enter, like root's home where a clone usually sits.
struct PrivateFolder {
  QTemporaryDir dir;
  PrivateFolder() {
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
};

Ran pgcluster(const QStringList& args, const QString& workDir) {
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));  // root's, with runuser
  return runProgram(kPgCluster, args, env, workDir, 120000);
}

QString readmeText() {
  QFile readme(QString::fromUtf8(kSourceDir) + QStringLiteral("/README.md"));
  EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
  return QString::fromUtf8(readme.readAll());
}

// A fenced block of the README: its info string ("sh", "text", ...), the "## " section it
// is in, the line it starts on and its text.
struct Block {
  QString info, section, text;
  int line = 0;
};

QList<Block> readmeBlocks() {
  QList<Block> blocks;
  QString section;
  std::optional<Block> open;
  int number = 0;
  for (const QString& line : readmeText().split(u'\n')) {
    ++number;
    if (open) {
      if (line.trimmed() == QLatin1String("```")) {
        blocks << *open;
        open.reset();
      } else {
        open->text += line + u'\n';
      }
    } else if (line.startsWith(QLatin1String("```"))) {
      open = Block{line.mid(3).trimmed(), section, QString(), number};
    } else if (line.startsWith(QLatin1String("## "))) {
      section = line.mid(3).trimmed();
    }
  }
  EXPECT_FALSE(open) << "a block of the README is not closed";
  return blocks;
}

// Debian's PATH for a login shell: root's has the sbin folders (runuser), a user's has not.
QString loginPath() {
  return geteuid() == 0 ? QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin")
                        : QStringLiteral("/usr/local/bin:/usr/bin:/bin");
}

// The checkout as the README's blocks expect it: scripts/ and db/ of the sources, build/ this
// build tree, whatever its name.
struct Checkout {
  QTemporaryDir dir;
  Checkout() {
    const QString source = QString::fromUtf8(kSourceDir);
    for (const char* name : {"scripts", "db", "docs", "README.md"})
      QFile::link(source + u'/' + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QFile::link(QString::fromUtf8(kBinaryDir), dir.filePath(QStringLiteral("build")));
  }
};

}  // namespace

// Every block says what it holds: a shell block ("sh") is run by the test below, the others
// ("text", "crontab") are not commands to paste into a shell.
TEST(FirstSteps, EveryReadmeBlockSaysWhatItHolds) {
  const QList<Block> blocks = readmeBlocks();
  ASSERT_FALSE(blocks.isEmpty());
  static const QStringList known{QStringLiteral("sh"), QStringLiteral("text"), QStringLiteral("crontab")};
  for (const Block& b : blocks)
    EXPECT_TRUE(known.contains(b.info)) << "README.md line " << b.line << ": \"```" << b.info.toStdString() << "\"";
}

// Each shell block outside the quick start, from the checkout, in the environment of a fresh
// login (no display, no PG* variables, no build paths), stopping at the first command that
// fails. The cluster's folder /tmp/tarvo is the one thing changed: tests run side by side.
TEST(FirstSteps, ReadmeShellBlocksRunAsWritten) {
  int ran = 0;
  for (const Block& b : readmeBlocks()) {
    if (b.info != QLatin1String("sh") || b.section == QLatin1String("Quick start")) continue;
    SCOPED_TRACE("README.md line " + std::to_string(b.line));
    QTemporaryDir tmp(QStringLiteral("/tmp/tarvo-readme-XXXXXX"));
    // The server's user must reach the cluster inside it, as it reaches /tmp.
    QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther |
                                          QFileDevice::ExeGroup | QFileDevice::ReadGroup);
    const QString cluster = tmp.filePath(QStringLiteral("tarvo"));
    QString script = b.text;
    script.replace(QRegularExpression(QStringLiteral("/tmp/tarvo\\b")), cluster);
    Checkout checkout;

    QProcessEnvironment env = bareEnvironment();
    env.insert(QStringLiteral("PATH"), loginPath());
    env.insert(QStringLiteral("HOME"), tmp.path());
    const Ran run = runProgram(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), script}, env,
        checkout.dir.path(), 120000);
    runProgram(kPgCluster, {QStringLiteral("stop"), cluster}, env, QStringLiteral("/"));
    EXPECT_EQ(run.exitCode, 0) << script.toStdString() << "\nstdout:\n"
                               << run.out.toStdString() << "\nstderr:\n"
                               << run.err.toStdString();
    ++ran;
  }
  EXPECT_GT(ran, 0) << "the README has no shell block outside the quick start";
}

TEST(FirstSteps, ReadmeNamesWhereTheBuildPutsTheCommand) {
  const QString place =
      QStringLiteral("build/") + QDir(QString::fromUtf8(kBinaryDir)).relativeFilePath(QStringLiteral(TARVO_POST_EXE));
  EXPECT_TRUE(readmeText().contains(place)) << place.toStdString();
}

TEST(FirstSteps, RootStartsAndStopsAClusterFromAFolderTheServersUserCannotEnter) {
  if (geteuid() != 0) GTEST_SKIP() << "only root hands the server to the user postgres";
  PrivateFolder clone;
  QTemporaryDir parent;  // reachable by everyone, as /tmp is
  QFile::setPermissions(parent.path(),
                        QFile::permissions(parent.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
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
