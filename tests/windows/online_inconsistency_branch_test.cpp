// The error dialog's branch for the online posting's failures, against the real database:
// the findings kept by the failing posting are recorded, shown when there are any, and
// cleared on every path; nothing else is shown.
#include "WindowChildren.h"
#include "Database.h"
#include "Dialogs.h"
#include "GroupingGrid.h"
#include "HandlerGuard.h"
#include "OnlineInconsistencyBranch.h"
#include "Query.h"
#include "QtPrinters.h"
#include "ScriptedUser.h"
#include "StatementLog.h"
#include "TestEnvironment.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace tarvo;
using tarvo::test::ScriptedUser;

namespace {

// Fails with "CTB_ONLINE: o documento de chave N não foi contabilizado (...)" for a
// document with a problem, keeping its findings as the session's pending ones.
void postOnline(double chave) {
  Query q(QStringLiteral("Data_Base"));
  q.addLine(QStringLiteral("BEGIN TARVO_FIS.PKG_CONTABILIZACAO_ONLINE.contabiliza_documento(:chave); END;"));
  q.setFloat(QStringLiteral("chave"), chave);
  q.execute();
}

bool viewerWindowAlive() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w)) return true;
  return false;
}

class OnlineBranchTest : public testing::Test {
protected:
  void SetUp() override {
    conn_ = test::connectRaw();
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    db_->adopt(conn_.get());
    F_Erro = new TF_Erro();
    F_Erro->setInconsistencyBranch(ShowOnlineInconsistencies);
    installErrorDialogHook();
  }
  void TearDown() override {
    setExceptionHook({});
    delete F_Erro;
    F_Erro = nullptr;
    test::execRaw(conn_.get(), "call tarvo_fis.pkg_inconsistencia_contabil$zera_inconsistencia()");
    test::execRaw(conn_.get(), "delete from tarvo_fis.inconsistencia_contabilizacao");
    db_.reset();
  }

  std::string tableCount() {
    return test::scalarRaw(conn_.get(), "select count(*) from tarvo_fis.inconsistencia_contabilizacao");
  }
  // Whatever the session still holds pending would be written now.
  std::string pendingCount() {
    test::execRaw(conn_.get(), "call tarvo_fis.pkg_inconsistencia_contabil$grava_inconsistencia()");
    const std::string n = tableCount();
    test::execRaw(conn_.get(), "delete from tarvo_fis.inconsistencia_contabilizacao");
    return n;
  }

  test::PgConnPtr conn_;
  std::unique_ptr<Database> db_;
};

std::string serverDate(PGconn* conn) { return test::scalarRaw(conn, "select to_char(sysdate(), 'DD/MM/YYYY')"); }

TEST_F(OnlineBranchTest, AFailingPostingShowsItsFindingsInTheViewerThenClearsThem) {
  const QString today = QString::fromStdString(serverDate(conn_.get()));
  ScriptedUser user;
  struct Seen {
    int rows = -1;
    QString chave, footer, empresa, periodo;
  } seen;
  user.actIn("F_ProcessarContabilizacaoInconsistencia", [&seen](QDialog* w) {
    auto* viewer = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    EXPECT_EQ(viewer, F_ProcessarContabilizacaoInconsistencia);
    seen.rows = test::gridQuery(test::child<GroupingGrid>(viewer, "cxGrid1")).recordCount();
    seen.chave =
        test::gridQuery(test::child<GroupingGrid>(viewer, "cxGrid1")).field(QStringLiteral("CHAVE")).asString();
    seen.footer = test::child<GroupingGrid>(viewer, "cxGrid1")->footerLabel()->text();
    seen.empresa = viewer->sEmpresaContabil;
    seen.periodo = viewer->sPeriodoContabil;
    test::child<QToolButton>(viewer, "B_Sair")->click();
  });
  StatementLog::instance().startCapture();
  // A handler whose failure carries the marker in the middle of its text.
  guarded([] {
    try {
      postOnline(1005);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("Ao gravar a nota: ") + e.what() + " Tente de novo.");
    }
  });
  const auto log = StatementLog::instance().takeCaptured();

  EXPECT_EQ(seen.rows, 1);
  EXPECT_EQ(seen.chave, QStringLiteral("1005"));
  EXPECT_EQ(seen.footer, QStringLiteral("Total:1"));
  EXPECT_EQ(seen.empresa, QStringLiteral("<Todas>"));  // the viewer's own defaults
  EXPECT_EQ(seen.periodo, today + QStringLiteral(" a ") + today);
  EXPECT_EQ(user.windows(), QStringList{"F_ProcessarContabilizacaoInconsistencia"});  // no error dialog
  EXPECT_TRUE(user.messages().isEmpty());
  EXPECT_EQ(tableCount(), "0");
  EXPECT_EQ(pendingCount(), "0");
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
  EXPECT_FALSE(viewerWindowAlive());

  QStringList blocks;
  for (const auto& e : log)
    if (e.oracleText.startsWith(QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA"))) blocks << e.oracleText;
  EXPECT_EQ(blocks, QStringList({"BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
                                 "BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                                 "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"}));
}

TEST_F(OnlineBranchTest, WithNothingRecordedNothingIsShownAndTheTableIsEmptied) {
  // A finding discarded earlier is not recorded again.
  try {
    postOnline(1006);
  } catch (const std::exception&) {
  }
  test::execRaw(conn_.get(), "call tarvo_fis.pkg_inconsistencia_contabil$zera_inconsistencia()");
  ScriptedUser user;  // nothing scripted: any window or message fails the test
  F_Erro->Translate(std::runtime_error("ORA-20001: CTB_ONLINE sem pendências"));
  EXPECT_TRUE(user.shown().empty());
  EXPECT_EQ(tableCount(), "0");
  EXPECT_FALSE(viewerWindowAlive());
}

// A dialogs service whose modal showing fails, as a window that cannot be shown would.
class FailingShowing : public Dialogs {
public:
  FailingShowing() : previous_(Dialogs::installed()) { Dialogs::install(this); }
  ~FailingShowing() override { Dialogs::install(previous_); }
  ModalResult message(MessageKind, const QString& text, MessageButtons) override {
    ADD_FAILURE() << "unexpected message: " << text.toStdString();
    return ModalResult::Ok;
  }
  ModalResult showModal(QDialog*) override {
    ++showings;
    throw std::runtime_error("falha ao mostrar a janela");
  }
  ModalResult printDialog(QPrinter&) override { return ModalResult::Cancel; }
  int showings = 0;

private:
  Dialogs* previous_;
};

TEST_F(OnlineBranchTest, AFailureWhileShowingStillReleasesTheViewerAndClears) {
  try {
    postOnline(1002);
    FAIL() << "the document was expected to fail";
  } catch (const std::exception& e) {
    ASSERT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("CTB_ONLINE"))) << e.what();
  }
  FailingShowing dialogs;
  EXPECT_THROW(ShowOnlineInconsistencies(QStringLiteral("CTB_ONLINE")), std::runtime_error);
  EXPECT_EQ(dialogs.showings, 1);
  EXPECT_EQ(tableCount(), "0");
  EXPECT_EQ(pendingCount(), "0");
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
  EXPECT_FALSE(viewerWindowAlive());
}

}  // namespace
