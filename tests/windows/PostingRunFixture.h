#pragma once
// The posting window over the library's connection as the host hands it over, with the
// error dialog installed, a scripted user, and a small fixture of companies made for the
// posting run and the simulation.
#include "ConnectionHandOver.h"
#include "TDataModule_Library.h"
#include "Dialogs.h"
#include "ScriptedUser.h"
#include "TestEnvironment.h"
#include "TestSession.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarvo::test {

// Companies of the fixture; their accounts, rules, fiscal years and movement are in
// PostingRunFixture.cpp.
constexpr double kGera = 9601;       // posts 960001; 960002 unbalanced, 960003 without a rule
constexpr double kEstrutura = 9602;  // an active account whose structure stays invalid
constexpr double kEncerrada = 9603;  // 2023 closed (identificador "EX2023"), 2025 open
constexpr double kRevalida = 9604;   // an account marked invalid that re-validation fixes
constexpr double kRecusa = 9605;     // the server refuses its journal entries half-way
constexpr double kLenta = 9606;      // posts 960601, each entry as slow as tarvo_teste.atraso says

// The window's questions and its closing message, as the user reads them.
inline const QString kConfirm = QStringLiteral("Confirma o Processamento do Movimento Contábil ?");
inline const QString kDone = QStringLiteral("Processamento concluído !");
inline const QString kViewQuestion = QStringLiteral(
    "Algumas informações não foram geradas devido a existência de inconsitências, deseja "
    "visualizá-las ?");

// What the user saw of the findings viewer.
struct ViewerSeen {
  bool shown = false;
  int rows = -1;
  QString empresa;
  QString periodo;
  QStringList documentos;  // DOCUMENTO of every row, in the viewer's order
};

// What the user saw of the error dialog.
struct ErrorSeen {
  bool shown = false;
  QString memo;
  QString technical;
};

class PostingRunFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A fresh hand-over on a new host connection (what the host's DBSync does), through the
  // run's driver (libpq, or ODBC when TARVO_TEST_DRIVER=odbc).
  void handOver();
  // The host's session, which the library shares.
  TestSession& librarySession() const { return *host_; }

  // The window as the host opens it, with the session's company preselected. With
  // startInPeriod the start date editor has the focus from the first showing, so the
  // company box is never left (and the branch list not loaded unless preselected).
  void openWindowFor(double sessionCompany, bool startInPeriod = false);
  // The user picks the company in its drop-down, then types both dates.
  void chooseCompany(double company);
  void typeDate(DateEdit* editor, const QString& text);
  void selectPeriod(const QString& start, const QString& end);
  void clickProcessar();
  void clickInconsistencias();

  // Script steps.
  void expectViewer(ViewerSeen& seen);
  void expectValidation();
  void expectErrorDialog(ErrorSeen& seen);

  // The database read back on the library's own connection (its session's findings) or on
  // a connection of its own (only what was committed).
  int findingsRows();
  QStringList findingDocuments();
  int committedEntries(double company);
  void insertFinding(const QString& documento);
  // The message the database derives from a failure's text (what the error dialog shows).
  static QString databaseMessageFor(const QString& failure);
  // A checksum per table of the ERP's schemas; rows of other companies than this fixture's
  // are left out, as other test programs change them meanwhile.
  std::map<std::string, std::string> checksums(TestSession& session);
  std::map<std::string, std::string> checksums(PGconn* conn);

  ScriptedUser user;
  std::unique_ptr<TF_ProcessarContabilizacao> form;

  static inline PgConnPtr fixtureLock_;
  static inline std::unique_ptr<TDataModule_Library> module_;
  static inline std::unique_ptr<TF_Erro> errorDialog_;
  static inline std::unique_ptr<TestSession> host_;
};

}  // namespace tarvo::test
