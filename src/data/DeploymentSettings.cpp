#include "DeploymentSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <algorithm>

namespace tarvo {

namespace {

void override(QString& value, const char* variable) {
  if (qEnvironmentVariableIsSet(variable)) value = qEnvironmentVariable(variable);
}

}

DeploymentSettings DeploymentSettings::load() {
  DeploymentSettings s;
  const QString file = qEnvironmentVariable("TARVO_SETTINGS");
  if (!file.isEmpty()) {
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    s.server = ini.value(QStringLiteral("server")).toString();
    s.user = ini.value(QStringLiteral("user")).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.rolePassword = ini.value(QStringLiteral("role_password")).toString();
  }
  override(s.server, "TARVO_DB_SERVER");
  override(s.user, "TARVO_DB_USER");
  override(s.password, "TARVO_DB_PASSWORD");
  override(s.rolePassword, "TARVO_ROLE_PASSWORD");
  return s;
}

QString DeploymentSettings::checkedRolePassword(const QString& rolePassword) {
  const QString where = QCoreApplication::translate("DeploymentSettings",
      "Informe \"role_password\" na seção [database] do arquivo indicado por TARVO_SETTINGS ou a "
      "variável de ambiente TARVO_ROLE_PASSWORD.");
  if (rolePassword.trimmed().isEmpty())
    throw DeploymentSettingError(
        (QCoreApplication::translate("DeploymentSettings", "A senha do papel TARVO_USER não está configurada. ") + where).toStdString());
  const bool plain = std::all_of(rolePassword.begin(), rolePassword.end(), [](QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'#';
  });
  if (!plain)
    throw DeploymentSettingError((QCoreApplication::translate("DeploymentSettings", "A senha do papel TARVO_USER só pode ter letras sem acento, "
                                                 "algarismos e os caracteres _ $ #. ") + where).toStdString());
  return rolePassword;
}

}
