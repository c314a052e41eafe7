// Shows the library's windows under a real X server (xvfb-run) and saves each as a PNG.
//   ui_screenshots F_Erro=docs/error-dialog.png [...]
// Needs the PG* variables of a database with the ERP stand-in for real texts.
#include "ApplicationContext.h"
#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "ScreenshotDialogs.h"
#include "TransactionGuard.h"
#include "DBGrid.h"
#include "PesquisaGlobal.h"
#include "TF_Erro.h"
#include "WindowChildren.h"

#include <QCheckBox>
#include <QLineEdit>

#include <QMap>
#include <cstdio>
#include <libpq-fe.h>

using namespace tarvo;

namespace {

// A real failure of the database: deleting an origin that posting rules still use.
// Rolled back whatever happens.
void showErrorDialog() {
  Database* db = Database::byName(QStringLiteral("Data_Base"));
  try {
    TransactionGuard transaction(*db);
    Query q;
    q.addLine("DELETE TARVO_FIS.ORIGEM");
    q.addLine(" WHERE ID_ORIGEM = :ID_ORIGEM");
    q.setFloat("ID_ORIGEM", 1);
    q.execute();
  } catch (const std::exception& failure) {
    F_Erro->Translate(failure);
  }
}

// The search dialog over the companies, ordered by name, with a search text typed.
void showSearchDialog() {
  TF_PesquisaGlobal5* dialog = F_PesquisaGlobal5;
  test::child<QLineEdit>(dialog, "Word_Search")->setText(QStringLiteral("comercial"));
  dialog->Open("select codigo_empresa, razao_social, cgc, inscricao_estadual from tarvo_fis.empresa", 1, 2, 3,
               pgWordSearch, "razao_social");
}

// The multi-selection dialog over company 1's accounts: ticks from the statement, both
// situations, the inactive account in red.
void showMultiSelection() {
  TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
  auto& p = dialog->parametrosPesquisa;
  p.Sql =
      "select case when classificacao like '1.1%' then 1 else 0 end sel, codigo_conta_contabil, "
      "classificacao, descricao, ativa from tarvo_fis.conta_contabil where codigo_empresa = 1 "
      "order by ativa, classificacao";
  p.nomeCampoAtivo = "ATIVA";
  p.utilizaMultiplasSelecao = true;
  p.DefaultField = 3;
  test::child<QLineEdit>(dialog, "Word_Search")->clear();
  // Both situations: the show-time search ticks "Ativos" only, so "Inativos" is ticked by
  // a click once the dialog is up.
  // The current row moves off the inactive account so that its red shows.
  QMetaObject::invokeMethod(
      dialog,
      [dialog] {
        test::child<QCheckBox>(dialog, "chkInativos")->click();
        auto* grid = test::child<DBGrid>(dialog, "cxGrid1");
        grid->setCurrentIndex(grid->model()->index(3, 1));
      },
      Qt::QueuedConnection);
  dialog->Open();
}

}  // namespace

int main(int argc, char** argv) {
  QMap<QString, QString> outputs;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    outputs.insert(arg.section('=', 0, 0), arg.section('=', 1));
  }
  try {
    ApplicationContext& context = ApplicationContext::instance();
    if (!tools::adoptDataBaseFromEnvironment(context, "ui_screenshots")) return 1;
    F_Erro = context.own(new TF_Erro);
    context.onRelease([] { F_Erro = nullptr; });
    F_PesquisaGlobal5 = context.own(new TF_PesquisaGlobal5);
    F_PesquisaGlobal5Report = context.own(new TF_PesquisaGlobal5Report);
    context.onRelease([] {
      F_PesquisaGlobal5 = nullptr;
      F_PesquisaGlobal5Report = nullptr;
    });

    tools::ScreenshotDialogs dialogs(outputs);
    Dialogs::install(&dialogs);
    if (outputs.contains("F_Erro")) showErrorDialog();
    if (outputs.contains("F_PesquisaGlobal5")) showSearchDialog();
    if (outputs.contains("F_PesquisaGlobal5Report")) showMultiSelection();
    Dialogs::install(nullptr);

    for (const QString& p : dialogs.problems()) std::fprintf(stderr, "ui_screenshots: %s\n", qPrintable(p));
    for (const QString& s : dialogs.saved()) std::printf("saved %s\n", qPrintable(s));
    const bool complete = dialogs.saved().size() == outputs.size();
    ApplicationContext::release();
    return complete ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ui_screenshots: %s\n", e.what());
    return 1;
  }
}
