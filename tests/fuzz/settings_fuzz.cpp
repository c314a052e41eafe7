// The settings file as a deployer may write it, however broken: reading it never changes the
// file, and the role password it gives is either accepted as written (plain characters only)
// or refused with one of the two fixed texts, which never hold the value.
#include "DeploymentSettings.h"
#include "FuzzCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace tarvo;
using tarvo::fuzz::check;

namespace {

bool plain(const QString& s) {
  for (QChar c : s)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
          c == u'#'))
      return false;
  return !s.isEmpty();
}

const QString kWhere = QStringLiteral(
    "Informe \"role_password\" na seção [database] do arquivo indicado por TARVO_SETTINGS ou a "
    "variável de ambiente TARVO_ROLE_PASSWORD.");

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  static const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
  static const bool environment = [] {
    for (const char* v : {"TARVO_DB_SERVER", "TARVO_DB_USER", "TARVO_DB_PASSWORD", "TARVO_ROLE_PASSWORD"}) unsetenv(v);
    setenv("TARVO_SETTINGS", path.toLocal8Bit().constData(), 1);
    return true;
  }();
  (void)environment;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes);
  }
  const DeploymentSettings s = DeploymentSettings::load();
  {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly) && file.readAll() == bytes, "reading leaves the file as it was",
          QString::fromUtf8(bytes));
  }
  try {
    const QString accepted = DeploymentSettings::checkedRolePassword(s.rolePassword);
    check(accepted == s.rolePassword && plain(accepted), "only a plain password is accepted, as written",
          s.rolePassword);
  } catch (const DeploymentSettingError& e) {
    const QString text = QString::fromStdString(e.what());
    check(text == QStringLiteral("A senha do papel TARVO_USER não está configurada. ") + kWhere ||
              text == QStringLiteral("A senha do papel TARVO_USER só pode ter letras sem acento, algarismos e "
                                     "os caracteres _ $ #. ") +
                          kWhere,
          "a refusal is one of the fixed texts (never the value)", text);
    check(!plain(s.rolePassword) || s.rolePassword.trimmed().isEmpty(), "a plain password is never refused",
          s.rolePassword);
  }
  return 0;
}
