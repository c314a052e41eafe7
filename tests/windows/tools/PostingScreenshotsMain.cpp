// Shows the posting window under a real X server (xvfb-run) and saves it as a PNG.
//   posting_screenshots [--language N] F_ProcessarContabilizacao=docs/posting-window.png [COMPANY]
// COMPANY is the session's company (default 5, a plain branch in the demo data, so that
// its owner is preselected); N the handed-over language (1 Portuguese, the default; 2
// Spanish; 3 English). Needs the PG* variables of a database with the demo data.
#include "ApplicationContext.h"
#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "ScreenshotDialogs.h"
#include "TF_ProcessarContabilizacao.h"

#include <QMap>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

using namespace tarvo;

namespace {

void setSessionCompany(double code) {
  Query q;
  q.addLine(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
  q.setFloat(QStringLiteral("empresa"), code);
  q.execute();
}

}  // namespace

int main(int argc, char** argv) {
  QMap<QString, QString> outputs;
  double company = 5;
  int language = 1;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--language") && i + 1 < argc)
      language = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (arg.contains(QLatin1Char('=')))
      outputs.insert(arg.section('=', 0, 0), arg.section('=', 1));
    else
      company = arg.toDouble();
  }
  try {
    ApplicationContext& context = ApplicationContext::instance();
    if (!tools::adoptDataBaseFromEnvironment(context, "posting_screenshots")) return 1;
    setSessionCompany(company);
    context.setLanguage(language);

    tools::ScreenshotDialogs dialogs(outputs);
    Dialogs::install(&dialogs);
    {
      std::unique_ptr<TF_ProcessarContabilizacao> form(CreateForm<TF_ProcessarContabilizacao>());
      Dialogs::current().showModal(form.get());
    }
    Dialogs::install(nullptr);

    for (const QString& p : dialogs.problems())
      std::fprintf(stderr, "posting_screenshots: %s\n", qPrintable(p));
    for (const QString& s : dialogs.saved())
      std::printf("saved %s\n", qPrintable(s));
    const bool complete = dialogs.saved().size() == outputs.size() && dialogs.problems().isEmpty();
    ApplicationContext::release();
    return complete ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "posting_screenshots: %s\n", e.what());
    return 1;
  }
}
