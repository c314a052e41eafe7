// Shows the library's windows under a real X server (xvfb-run) and saves each as a PNG.
//   ui_screenshots F_Erro=docs/error-dialog.png [...]
// Needs the PG* variables of a database with the ERP stand-in for real texts.
#include "ApplicationContext.h"
#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "ScreenshotDialogs.h"
#include "TransactionGuard.h"
#include "U_Erro.h"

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

    tools::ScreenshotDialogs dialogs(outputs);
    Dialogs::install(&dialogs);
    if (outputs.contains("F_Erro")) showErrorDialog();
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
