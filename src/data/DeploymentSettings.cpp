#include "DeploymentSettings.h"

#include <QSettings>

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

}
