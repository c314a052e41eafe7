#include "DeploymentSettings.h"

#include "CallerFile.h"
#include "SecretMask.h"

#include <QCoreApplication>

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tarvo {

namespace {

void override(QString& value, const char* variable) {
  if (qEnvironmentVariableIsSet(variable)) value = qEnvironmentVariable(variable);
}

// An ini value as QSettings writes it: plain and trimmed, or in double quotes with backslash
// escapes.
QString iniValue(QStringView raw) {
  raw = raw.trimmed();
  const bool quoted = raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"';
  if (quoted) raw = raw.mid(1, raw.size() - 2);
  QString value;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    QChar c = raw[i];
    if (c == u'\\' && i + 1 < raw.size()) {
      c = raw[++i];
      if (c == u'n')
        c = u'\n';
      else if (c == u't')
        c = u'\t';
      else if (c == u'r')
        c = u'\r';
    }
    value += c;
  }
  return value;
}

// The keys of the [database] section. False when the text is not an ini file: not UTF-8, a
// NUL byte, or a line that is neither a comment, a [section] nor a key=value.
bool readDatabaseSection(const QByteArray& bytes, QHash<QString, QString>& keys) {
  if (bytes.contains('\0')) return false;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(bytes);
  if (utf8.hasError()) return false;
  QString section;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']')) return false;
      section = line.mid(1, line.size() - 2).trimmed().toString();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) return false;
    if (section.compare(QLatin1String("database"), Qt::CaseInsensitive) == 0)
      keys.insert(line.left(eq).trimmed().toString(), iniValue(line.mid(eq + 1)));
  }
  return true;
}

QString named(const QString& file) {
  return QStringLiteral("O arquivo de configurações \"%1\" (TARVO_SETTINGS)").arg(file);
}

// Reads the file as libpq reads ~/.pgpass; the problem (pt-BR, naming the file) when it
// cannot be used.
QString readFile(const QString& file, DeploymentSettings& s) {
  CallerFile::Opened f = CallerFile::forReading(file);
  if (f.fd < 0) return named(file) + QStringLiteral(" não pode ser lido: ") + f.why + u'.';
  QByteArray bytes;
  char buffer[4096];
  bool readFailed = false;
  while (true) {
    const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed = true;
    if (n <= 0) break;
    bytes.append(buffer, n);
    if (bytes.size() > 1024 * 1024) break;  // no settings file is that large
  }
  explicit_bzero(buffer, sizeof buffer);
  const struct stat st = f.st;
  CallerFile::close(f);
  QHash<QString, QString> keys;
  const bool ini = !readFailed && bytes.size() <= 1024 * 1024 && readDatabaseSection(bytes, keys);
  SecretMask::wipe(bytes);
  if (readFailed) return named(file) + QStringLiteral(" não pode ser lido.");
  if (!ini || keys.isEmpty())
    return named(file) + QStringLiteral(
                             " não é um arquivo de configurações: falta a seção [database] com "
                             "linhas chave=valor.");
  const auto value = [&](const char* key) { return keys.value(QString::fromLatin1(key)); };
  s.server = value("server");
  s.odbc = value("odbc");
  s.user = value("user");
  s.password = value("password");
  s.rolePassword = value("role_password");
  for (auto it = keys.begin(); it != keys.end(); ++it) SecretMask::wipe(it.value());
  const bool holdsPassword =
      !s.password.isEmpty() || !s.rolePassword.isEmpty() || !SecretMask::secretsOf(s.server).isEmpty() ||
      !SecretMask::secretsOf(s.odbc).isEmpty();
  // Whoever can change the file points server= at a server of their own and collects the
  // passwords; whoever can read it has them.
  QString refusal;
  if (st.st_uid != ::geteuid())
    refusal = named(file) + QStringLiteral(
                                " pertence a outro usuário e não foi usado. Ele precisa pertencer ao "
                                "usuário que executa o programa e ser legível só por ele: chown e "
                                "chmod 600 \"%1\".")
                                .arg(file);
  else if ((st.st_mode & (S_IWGRP | S_IWOTH)) || (holdsPassword && (st.st_mode & (S_IRWXG | S_IRWXO))))
    refusal =
        named(file) + QStringLiteral(
                          " pode ser %1 por outros usuários (permissões %2) e não foi usado. "
                          "Deixe-o legível só pelo dono: chmod 600 \"%3\".")
                          .arg(st.st_mode & (S_IWGRP | S_IWOTH) ? QStringLiteral("alterado") : QStringLiteral("lido"),
                               CallerFile::modeText(st.st_mode), file);
  if (!refusal.isEmpty()) s.wipe();
  return refusal;
}

}

DeploymentSettings DeploymentSettings::load() {
  DeploymentSettings s;
  const QString file = qEnvironmentVariable("TARVO_SETTINGS");
  if (!file.isEmpty()) s.problem = readFile(file, s);
  override(s.server, "TARVO_DB_SERVER");
  override(s.odbc, "TARVO_DB_ODBC");
  override(s.user, "TARVO_DB_USER");
  override(s.password, "TARVO_DB_PASSWORD");
  override(s.rolePassword, "TARVO_ROLE_PASSWORD");
  return s;
}

void DeploymentSettings::wipe() {
  SecretMask::wipe(server);
  SecretMask::wipe(odbc);
  SecretMask::wipe(user);
  SecretMask::wipe(password);
  SecretMask::wipe(rolePassword);
}

bool DeploymentSettings::reservedWord(const QString& word) {
  // Oracle's reserved words, which an unquoted password cannot be.
  static const QStringList words =
      QStringLiteral(
          "ACCESS ADD ALL ALTER AND ANY AS ASC AUDIT BETWEEN BY CHAR CHECK CLUSTER COLUMN COMMENT COMPRESS CONNECT "
          "CREATE CURRENT DATE DECIMAL DEFAULT DELETE DESC DISTINCT DROP ELSE EXCLUSIVE EXISTS FILE FLOAT FOR FROM "
          "GRANT GROUP HAVING IDENTIFIED IMMEDIATE IN INCREMENT INDEX INITIAL INSERT INTEGER INTERSECT INTO IS LEVEL "
          "LIKE LOCK LONG MAXEXTENTS MINUS MLSLABEL MODE MODIFY NOAUDIT NOCOMPRESS NOT NOWAIT NULL NUMBER OF OFFLINE "
          "ON ONLINE OPTION OR ORDER PCTFREE PRIOR PUBLIC RAW RENAME RESOURCE REVOKE ROW ROWID ROWNUM ROWS SELECT "
          "SESSION SET SHARE SIZE SMALLINT START SUCCESSFUL SYNONYM SYSDATE TABLE THEN TO TRIGGER UID UNION UNIQUE "
          "UPDATE USER VALIDATE VALUES VARCHAR VARCHAR2 VIEW WHENEVER WHERE WITH")
          .split(u' ');
  return words.contains(word.toUpper());
}

QString DeploymentSettings::checkedRolePassword(const QString& rolePassword) {
  const QString where = QCoreApplication::translate(
      "DeploymentSettings",
      "Informe \"role_password\" na seção [database] do arquivo indicado por TARVO_SETTINGS ou a "
      "variável de ambiente TARVO_ROLE_PASSWORD.");
  if (rolePassword.trimmed().isEmpty())
    throw DeploymentSettingError(
        (QCoreApplication::translate("DeploymentSettings", "A senha do papel TARVO_USER não está configurada. ") +
         where)
            .toStdString());
  const auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  const bool plain = std::all_of(rolePassword.begin(), rolePassword.end(), [&](QChar c) {
    return letter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#';
  });
  if (!plain)
    throw DeploymentSettingError(
        (QCoreApplication::translate("DeploymentSettings",
                                     "A senha do papel TARVO_USER só pode ter letras sem acento, "
                                     "algarismos e os caracteres _ $ #. ") +
         where)
            .toStdString());
  // Oracle reads an unquoted password as a name: a letter first, at most 30 bytes, no
  // reserved word.
  if (!letter(rolePassword.front()))
    throw DeploymentSettingError(
        (QCoreApplication::translate("DeploymentSettings",
                                     "A senha do papel TARVO_USER precisa começar com uma letra. ") +
         where)
            .toStdString());
  if (rolePassword.size() > kRolePasswordMaxLength)
    throw DeploymentSettingError(
        (QCoreApplication::translate("DeploymentSettings",
                                     "A senha do papel TARVO_USER pode ter no máximo %1 caracteres. ")
             .arg(kRolePasswordMaxLength) +
         where)
            .toStdString());
  if (reservedWord(rolePassword))
    throw DeploymentSettingError(
        (QCoreApplication::translate("DeploymentSettings",
                                     "A senha do papel TARVO_USER não pode ser uma palavra reservada "
                                     "do Oracle. ") +
         where)
            .toStdString());
  return rolePassword;
}

}
