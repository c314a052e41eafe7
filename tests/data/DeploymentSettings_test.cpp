// The deployment settings file is read as libpq reads ~/.pgpass: a file that someone else
// can change or read, or that is not a readable ini file of the caller's, is not used, and
// the problem names it; nothing blocks on what stands at its name.
#include "DeploymentSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo;

namespace {

uid_t nobody() {
  const passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_uid : uid_t(65534);
}

void write(const QString& path, const QByteArray& bytes, mode_t mode) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
}

const QByteArray kWithPasswords =
    "; as the manual shows it\n[database]\nserver=tarvo\nuser=tarvo_demo\n"
    "password=SENHA1\nrole_password=PAPEL1\n";
const QByteArray kWithoutPasswords = "[database]\nserver=tarvo\nuser=tarvo_demo\n";

class Settings : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* v : {"TARVO_DB_SERVER", "TARVO_DB_USER", "TARVO_DB_PASSWORD", "TARVO_ROLE_PASSWORD"}) unsetenv(v);
  }
  void TearDown() override { unsetenv("TARVO_SETTINGS"); }
  DeploymentSettings loadFrom(const QString& path) {
    qputenv("TARVO_SETTINGS", QFile::encodeName(path));
    return DeploymentSettings::load();
  }
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
};

TEST_F(Settings, AFileMadeAsTheDocumentationSaysIsRead) {
  write(path("ok.ini"), kWithPasswords, 0600);
  DeploymentSettings s = loadFrom(path("ok.ini"));
  EXPECT_EQ(s.problem, QString());
  EXPECT_EQ(s.server, "tarvo");
  EXPECT_EQ(s.user, "tarvo_demo");
  EXPECT_EQ(s.password, "SENHA1");
  EXPECT_EQ(s.rolePassword, "PAPEL1");
  // A value QSettings would have read as a list, and a quoted one.
  write(path("list.ini"), "[database]\npassword=a,b\nrole_password=\"X;Y\"\n", 0600);
  s = loadFrom(path("list.ini"));
  EXPECT_EQ(s.password, "a,b");
  EXPECT_EQ(s.rolePassword, "X;Y");
  // Without passwords, others may read it; the environment still overrides the file.
  write(path("open.ini"), kWithoutPasswords, 0644);
  qputenv("TARVO_DB_USER", "outro");
  s = loadFrom(path("open.ini"));
  EXPECT_EQ(s.problem, QString());
  EXPECT_EQ(s.server, "tarvo");
  EXPECT_EQ(s.user, "outro");
  // Reached through a link of the caller's to a file of the caller's.
  ASSERT_TRUE(QFile::link(path("ok.ini"), path("link-own.ini")));
  EXPECT_EQ(loadFrom(path("link-own.ini")).password, "SENHA1");
  // None named: nothing to read and nothing wrong.
  unsetenv("TARVO_SETTINGS");
  EXPECT_EQ(DeploymentSettings::load().problem, QString());
}

struct Hostile {
  const char* label;
  const char* says;  // in the problem, after the file's name
};

TEST_F(Settings, AFileOthersCanUseOrThatIsNoSettingsFileIsRefusedNamingIt) {
  const auto make = [&](const char* label) -> QString {
    const QString p = path(label);
    const std::string l = label;
    if (l == "group-readable")
      write(p, kWithPasswords, 0640);
    else if (l == "world-writable")
      write(p, kWithPasswords, 0666);
    else if (l == "group-writable-without-passwords")
      write(p, kWithoutPasswords, 0620);
    else if (l == "conninfo-password-readable")
      write(p, "[database]\nserver=host=h password=SENHA1\n", 0644);
    else if (l == "owned-by-another") {
      write(p, kWithPasswords, 0600);
      EXPECT_EQ(chown(QFile::encodeName(p).constData(), nobody(), gid_t(-1)), 0);
    } else if (l == "link-to-another-users-file") {
      write(p + ".target", kWithPasswords, 0600);
      EXPECT_EQ(chown(QFile::encodeName(p + ".target").constData(), nobody(), gid_t(-1)), 0);
      EXPECT_TRUE(QFile::link(p + ".target", p));
    } else if (l == "missing") {
    } else if (l == "missing-folder")
      return p + "/settings.ini";
    else if (l == "empty")
      write(p, "", 0600);
    else if (l == "binary")
      write(p,
            QByteArray("\x7f"
                       "ELF\x02\x01\x01\0\0\0",
                       10),
            0600);
    else if (l == "text-without-keys")
      write(p, "hello world\nthis is not ini\n", 0600);
    else if (l == "no-database-section")
      write(p, "[outra]\nserver=x\n", 0600);
    else if (l == "folder")
      EXPECT_TRUE(QDir().mkpath(p));
    else if (l == "fifo")
      EXPECT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    else if (l == "device")
      return QStringLiteral("/dev/null");
    return p;
  };
  for (const Hostile& h :
       {Hostile{"group-readable", "pode ser lido por outros usuários (permissões 0640)"},
        Hostile{"world-writable", "pode ser alterado por outros usuários (permissões 0666)"},
        Hostile{"group-writable-without-passwords", "pode ser alterado por outros usuários (permissões 0620)"},
        Hostile{"conninfo-password-readable", "pode ser lido por outros usuários (permissões 0644)"},
        Hostile{"owned-by-another", "pertence a outro usuário"},
        Hostile{"link-to-another-users-file", "pertence a outro usuário"}, Hostile{"missing", "não pode ser lido"},
        Hostile{"missing-folder", "não pode ser lido"}, Hostile{"empty", "não é um arquivo de configurações"},
        Hostile{"binary", "não é um arquivo de configurações"},
        Hostile{"text-without-keys", "não é um arquivo de configurações"},
        Hostile{"no-database-section", "não é um arquivo de configurações"}, Hostile{"folder", "é uma pasta"},
        Hostile{"fifo", "não é um arquivo comum"}, Hostile{"device", "não é um arquivo comum"}}) {
    SCOPED_TRACE(h.label);
    const QString p = make(h.label);
    const DeploymentSettings s = loadFrom(p);
    const QString expectedStart = QStringLiteral("O arquivo de configurações \"%1\" (TARVO_SETTINGS)").arg(p);
    EXPECT_TRUE(s.problem.startsWith(expectedStart)) << s.problem.toStdString();
    EXPECT_TRUE(s.problem.contains(QString::fromUtf8(h.says))) << s.problem.toStdString();
    if (s.problem.contains("outros usuários") || s.problem.contains("outro usuário")) {
      EXPECT_TRUE(s.problem.contains("chmod 600")) << s.problem.toStdString();
    }
    // Nothing of a refused file is used, nor told.
    EXPECT_TRUE(s.server.isEmpty() && s.user.isEmpty() && s.password.isEmpty() && s.rolePassword.isEmpty());
    EXPECT_FALSE(s.problem.contains("SENHA1") || s.problem.contains("PAPEL1"));
  }
}

TEST(RolePassword, FollowsOraclesRulesForAnUnquotedPasswordAndNeverTellsIt) {
  struct Row {
    const char* password;
    const char* says;  // nullptr: accepted
  };
  const std::string thirty(30, 'A');
  const std::string thirtyOne(31, 'B');
  for (const Row& row :
       {Row{"A", nullptr}, Row{"a9_$#", nullptr}, Row{thirty.c_str(), nullptr}, Row{"SELECTED", nullptr},
        Row{"9SENHA", "começar com uma letra"}, Row{"_SENHA", "começar com uma letra"},
        Row{"$SENHA", "começar com uma letra"}, Row{thirtyOne.c_str(), "no máximo 30 caracteres"},
        Row{"SELECT", "palavra reservada"}, Row{"identified", "palavra reservada"},
        Row{"Varchar2", "palavra reservada"}, Row{"rownum", "palavra reservada"}, Row{"SEN HA", "só pode ter letras"},
        Row{"", "não está configurada"}}) {
    SCOPED_TRACE(row.password);
    const QString password = QString::fromUtf8(row.password);
    if (!row.says) {
      EXPECT_EQ(DeploymentSettings::checkedRolePassword(password), password);
      continue;
    }
    try {
      DeploymentSettings::checkedRolePassword(password);
      ADD_FAILURE() << "accepted";
    } catch (const DeploymentSettingError& e) {
      const QString text = QString::fromUtf8(e.what());
      EXPECT_TRUE(text.startsWith("A senha do papel TARVO_USER ")) << e.what();
      EXPECT_TRUE(text.contains(QString::fromUtf8(row.says))) << e.what();
      EXPECT_TRUE(text.contains("TARVO_ROLE_PASSWORD"));
      if (!password.isEmpty()) {
        EXPECT_FALSE(text.contains(password, Qt::CaseInsensitive)) << e.what();
      }
    }
  }
}

}
