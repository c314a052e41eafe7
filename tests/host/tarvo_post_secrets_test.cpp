// tarvo-post on a machine shared with other users: no password it is given, however it is
// given, reaches stderr, the --json line, the run history, the statement log or the server's
// log; the files it writes are not turned into another user's files.
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo::test;

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cluster of the tests writes its log beside its socket folder (scripts/pgcluster).
QString serverLog() { return QFileInfo(qEnvironmentVariable("PGHOST")).absolutePath() + "/server.log"; }

struct Source {
  const char* label;
  QStringList args;  // after the selection
  std::vector<std::pair<const char*, QString>> env;
  QByteArray settings;  // written 0600 and named by TARVO_SETTINGS when not empty
  int exitCode;
};

class TarvoPostSecrets : public testing::Test {
protected:
  static void SetUpTestSuite() { lock_ = holdDemoDatabase(); }
  static void TearDownTestSuite() { lock_.reset(); }
  static inline PgConnPtr lock_;
};

TEST_F(TarvoPostSecrets, NoSecretSourceReachesAnyOutputChannel) {
  const QString sock = qEnvironmentVariable("PGHOST");
  const QString role = QString::fromLatin1(kRolePassword);
  const std::vector<Source> sources = {
      {"role password", {}, {}, {}, 0},
      {"role password refused", {}, {{"TARVO_ROLE_PASSWORD", "9SEGREDOPAPEL"}}, {}, 1},
      {"settings password",
       {},
       {},
       "[database]\nuser=tarvo_demo\npassword=SEGREDOINI\nrole_password=" + role.toUtf8() + "\n",
       0},
      {"settings conninfo password",
       {},
       {},
       "[database]\nserver=postgresql://tarvo_demo:SEGREDOURI@/tarvo?host=" + sock.toUtf8() +
           "\nrole_password=" + role.toUtf8() + "\n",
       0},
      {"settings malformed uri",
       {},
       {},
       "[database]\nserver=postgresql://tarvo_demo:SEGREDO%zzINI@/tarvo\nrole_password=" + role.toUtf8() + "\n",
       1},
      {"conninfo password",
       {"--conninfo", "host=" + sock + " dbname=tarvo user=tarvo_demo password=SEGREDOCONN"},
       {},
       {},
       0},
      {"conninfo quoted password", {"--conninfo", "host=/nonexistent dbname=tarvo password='SEGREDO CONN'"}, {}, {}, 1},
      {"malformed uri", {"--conninfo", "postgresql://tarvo_demo:SEGREDO%zzURI@localhost/tarvo"}, {}, {}, 1},
      {"uri without its @", {"--conninfo", "postgresql://tarvo_demo:SEGREDOPORTA"}, {}, {}, 1},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.label);
    QTemporaryDir dir;
    const QString log = dir.filePath("sql.log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGUSER", "tarvo_demo");
    env.insert("TARVO_ROLE_PASSWORD", role);
    env.remove("TARVO_SETTINGS");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("TARVO_SQL_LOG", log);
    for (const auto& [name, value] : source.env) env.insert(QString::fromLatin1(name), value);
    if (!source.settings.isEmpty()) {
      const QString ini = dir.filePath("tarvo-ctb.ini");
      QFile f(ini);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(source.settings);
      f.close();
      ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));  // as the manual says
      env.insert("TARVO_SETTINGS", ini);
      env.remove("TARVO_ROLE_PASSWORD");
    }
    const qint64 serverLogBefore = QFileInfo(serverLog()).size();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TARVO_POST_EXE,
            QStringList{"--company", "3", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate", "--json"} +
                source.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), source.exitCode) << err.toStdString();
    QProcess history;
    history.setProcessEnvironment(env);
    history.start(TARVO_POST_EXE, {"--history", "20", "--json"});
    ASSERT_TRUE(history.waitForFinished(60000));
    auto c = connectRaw();
    const std::string rows =
        scalarRaw(c.get(),
                  "select coalesce(string_agg(coalesce(message, '') || ' ' || coalesce(technical, ''), ' '), '') "
                  "from tarvo_ctb.posting_run");
    QFile server(serverLog());
    QByteArray serverText;
    if (server.open(QIODevice::ReadOnly) && server.seek(serverLogBefore)) serverText = server.readAll();
    const std::vector<std::pair<const char*, QByteArray>> channels = {
        {"stderr", err},
        {"--json", out},
        {"statement log", contents(log)},
        {"history", history.readAllStandardOutput() + history.readAllStandardError()},
        {"history rows", QByteArray::fromStdString(rows)},
        {"server log", serverText}};
    for (const auto& [channel, text] : channels) {
      EXPECT_FALSE(text.contains("SEGREDO")) << channel << ":\n" << text.toStdString();
      EXPECT_FALSE(text.contains(kRolePassword)) << channel << ":\n" << text.toStdString();
    }
    if (source.exitCode == 0) {
      EXPECT_TRUE(contents(log).contains("IDENTIFIED BY ********"));
    }
  }
}

uid_t nobody() {
  const passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_uid : uid_t(65534);
}

// A link another user left in a folder everyone can write to (as /tmp) is not written
// through; a file made by the command gets the mode the umask gives.
TEST_F(TarvoPostSecrets, ALinkPlantedInASharedFolderIsRefusedAndNewFilesFollowTheUmask) {
  QTemporaryDir dir;
  const QString shared = dir.filePath("shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
  const QString victim = dir.filePath("victim.csv");
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("victim\n");
  }
  const QString planted = shared + "/preview.csv";
  ASSERT_TRUE(QFile::link(victim, planted));
  ASSERT_EQ(lchown(QFile::encodeName(planted).constData(), nobody(), gid_t(-1)), 0);
  const QString own = shared + "/own.csv";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGUSER", "tarvo_demo");
  env.insert("TARVO_ROLE_PASSWORD", QString::fromLatin1(kRolePassword));
  env.remove("TARVO_SETTINGS");
  env.insert("LC_ALL", "C.UTF-8");
  const auto run = [&](const QString& target) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::umask(027); });
    p.start(TARVO_POST_EXE,
            {"--company", "3", "--from", "01/03/2025", "--to", "31/03/2025", "--simulate", "--preview-csv", target});
    EXPECT_TRUE(p.waitForFinished(60000));
    return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
  };
  const auto [refused, said] = run(planted);
  EXPECT_EQ(refused, 2) << said.toStdString();
  EXPECT_TRUE(said.contains("é um link simbólico de outro usuário")) << said.toStdString();
  EXPECT_EQ(contents(victim), "victim\n");
  const auto [written, told] = run(own);
  EXPECT_EQ(written, 0) << told.toStdString();
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(own).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A settings file that others can read, and one that is no settings file, stop the command
// before it connects, naming the file; nothing of it is used.
TEST_F(TarvoPostSecrets, AnUnusableSettingsFileStopsTheCommandNamingIt) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("tarvo-ctb.ini");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGUSER", "tarvo_demo");
  env.insert("LC_ALL", "C.UTF-8");
  env.insert("TARVO_SETTINGS", ini);
  env.remove("TARVO_ROLE_PASSWORD");
  struct Row {
    QByteArray text;
    mode_t mode;
    const char* says;
  };
  for (const Row& row : {Row{"[database]\nrole_password=" + QByteArray(kRolePassword) + "\n", 0644, "chmod 600"},
                         Row{"not settings\n", 0600, "não é um arquivo de configurações"}}) {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(row.text);
    f.close();
    ASSERT_EQ(chmod(QFile::encodeName(ini).constData(), row.mode), 0);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TARVO_POST_EXE, {"--history", "1"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("\"" + ini + "\"")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(row.says))) << err.toStdString();
    EXPECT_FALSE(err.contains(kRolePassword));
  }
}

}
