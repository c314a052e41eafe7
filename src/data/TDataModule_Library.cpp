#include "TDataModule_Library.h"

#include "Query.h"
#include "SecretMask.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace tarvo {

TDataModule_Library* DataModule_Library = nullptr;

namespace {

ParameterList configuredParameters(const DeploymentSettings& s) {
  ParameterList p;
  p.setLines({
      QStringLiteral("SERVER NAME=") + s.server,
      QStringLiteral("NET PROTOCOL=TNS"),
      QStringLiteral("OPEN MODE=READ/WRITE"),
      QStringLiteral("SCHEMA CACHE SIZE=8"),
      QStringLiteral("LANGDRIVER=BLLT1PT0"),
      QStringLiteral("SQLQRYMODE=SERVER"),
      QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
      QStringLiteral("SCHEMA CACHE TIME=-1"),
      QStringLiteral("MAX ROWS=-1"),
      QStringLiteral("BATCH COUNT=200"),
      QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
      QStringLiteral("SCHEMA CACHE DIR="),
      QStringLiteral("ENABLE BCD=FALSE"),
      QStringLiteral("ENABLE INTEGERS=FALSE"),
      QStringLiteral("LIST SYNONYMS=NONE"),
      QStringLiteral("ROWSET SIZE=20"),
      QStringLiteral("BLOBS TO CACHE=6144"),
      QStringLiteral("BLOB SIZE=8192"),
      QStringLiteral("USER NAME=") + s.user,
      QStringLiteral("PASSWORD=") + s.password,
      QStringLiteral("DEFAULT COMPANY=1"),
  });
  // Only where the settings ask for ODBC: the list stays the ERP's otherwise.
  if (!s.odbc.isEmpty()) p.setValue(QStringLiteral("ODBC CONNECTION"), s.odbc);
  return p;
}

// The folder of the process's executable (the host's, not this library's file).
QString processExecutableDir() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// "DEFAULT COMPANY" as a decimal number ("." or, as in Brazilian settings, ","); 1 when
// missing or not a number.
double defaultCompany(const ParameterList& params) {
  const QString text = params.value(QStringLiteral("DEFAULT COMPANY")).value_or(QString()).trimmed();
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);  // "1,000" is one, not a thousand
  bool ok = false;
  double v = c.toDouble(text, &ok);
  if (!ok && text.count(u',') == 1 && !text.contains(u'.')) v = c.toDouble(QString(text).replace(u',', u'.'), &ok);
  return ok && std::isfinite(v) ? v : 1.0;
}

}

TDataModule_Library::TDataModule_Library(const QString& executableDir)
    : TDataModule_Library(executableDir, DeploymentSettings::load()) {}

TDataModule_Library::TDataModule_Library(const QString& executableDir, const DeploymentSettings& settings)
    : Database1(QStringLiteral("Data_Base")), rolePassword_(settings.rolePassword), settingsProblem_(settings.problem) {
  Database1.setParams(configuredParameters(settings));
  // A settings file that was refused stops the library's own connection before it starts,
  // and only that: inside the host the host's connection needs no settings.
  Database1.beforeConnect = [this](Database&) {
    if (!settingsProblem_.isEmpty()) throw DeploymentSettingError(settingsProblem_.toStdString());
  };
  Database1.afterConnect = [this](Database& db) { Database1AfterConnect(db); };
  DataModuleCreate(executableDir);
}

TDataModule_Library::~TDataModule_Library() {
  if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::DataModuleCreate(const QString& executableDir) {
  const QString dir = executableDir.isEmpty() ? processExecutableDir() : executableDir;
  const QString path = QDir(dir).filePath(QStringLiteral("traducaodevexpress.ini"));
  if (!QFileInfo::exists(path)) return;
  if (!cxLocalizer.loadFromFile(path)) return;
  cxLocalizer.setLanguageIndex(1);
  cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(Database& db) {
  // Checked before anything is sent: without it the role statement would be incomplete.
  const QString rolePassword = DeploymentSettings::checkedRolePassword(rolePassword_);
  Query q(db);
  q.addLine(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + rolePassword);
  q.execute();
  q.setSql({QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;")});
  q.execute();
  q.setSql({QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;")});
  q.setFloat(QStringLiteral("empresa"), defaultCompany(db.params()));
  q.execute();
}

void TDataModule_Library::forgetSecrets() {
  SecretMask::wipe(rolePassword_);
  Database1.forgetSecrets();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  Query q(Database1);
  q.addLine(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
  q.setFloat(QStringLiteral("empresa"), codigo_empresa);
  q.execute();
}

}
