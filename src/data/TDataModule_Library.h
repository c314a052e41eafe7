#pragma once
#include "Database.h"
#include "DeploymentSettings.h"
#include "TcxLocalizer.h"
#include "TsiLangDispatcher.h"

namespace tarvo {

// The library's one container of shared non-visual parts: the connection "Data_Base",
// the translation dispatcher the host selects and the localizer of the grid and report.
class TDataModule_Library {
public:
  // Runs DataModuleCreate; opens no connection. executableDir: where the host's
  // executable lives (the localizer file is looked for there); empty = the process's.
  explicit TDataModule_Library(const QString& executableDir = QString());
  // With explicit deployment settings instead of those of the environment.
  TDataModule_Library(const QString& executableDir, const DeploymentSettings& settings);
  ~TDataModule_Library();

  TsiLangDispatcher siLangDispatcher_Main;
  Database Database1;
  TcxLocalizer cxLocalizer;

  void SetEmpresa(double codigo_empresa);
  // For a program that connects once: the passwords are overwritten after the connection
  // and the role are set; a later reconnection would have none.
  void forgetSecrets();

private:
  void DataModuleCreate(const QString& executableDir);
  void Database1AfterConnect(Database& db);

  QString rolePassword_;
  QString settingsProblem_;
};

// Library-wide reference, from load to LibExit.
extern TDataModule_Library* DataModule_Library;

}
