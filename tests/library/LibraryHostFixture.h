#pragma once
#include "TestEnvironment.h"
#include "tarvoctb.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::test {

// What the ERP host holds: its own session and the loaded library.
class LibraryHostFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  void load();
  void unload();  // dlclose
  bool libraryStillMapped() const;

  // Hand-over rows through the host's session: (name without prefix, value), in order.
  void writeHandOver(const std::vector<std::pair<std::string, std::string>>& rows);
  void shiftServerClock(int minutes);
  int sessionRows();

  int dbSync() { return DBSync_(0, reinterpret_cast<uintptr_t>(host_.get()), 0); }
  int openWindow(bool modal) { return Ex_F_ProcessarContabilizacao_(0, modal ? 1 : 0); }
  int libExit() { return LibExit_(); }
  std::string lastError() const { return TarvoLastError_(); }

  PgConnPtr host_;
  void* library_ = nullptr;
  DBSyncFn DBSync_ = nullptr;
  ExFProcessarContabilizacaoFn Ex_F_ProcessarContabilizacao_ = nullptr;
  LibExitFn LibExit_ = nullptr;
  TarvoLastErrorFn TarvoLastError_ = nullptr;
};

// The same host with the statement log switched on, written to a file of the test's own.
class LoggedLibraryHostFixture : public LibraryHostFixture {
protected:
  void SetUp() override {
    logPath_ = dir_.filePath(QStringLiteral("sql.log"));
    setenv("TARVO_SQL_LOG", logPath_.toUtf8().constData(), 1);
    LibraryHostFixture::SetUp();
  }
  void TearDown() override {
    LibraryHostFixture::TearDown();
    unsetenv("TARVO_SQL_LOG");
  }

  QTemporaryDir dir_;
  QString logPath_;
};

}
