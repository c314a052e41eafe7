// tarvo-post: the posting run of "Processar Contabilização" for schedulers and scripts.
#include "FontMapping.h"
#include "PostCommand.h"
#include "PostCommandOptions.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  // A batch program needs no display: the report is drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  tarvo::FontMapping::install();

  QStringList args = QGuiApplication::arguments();
  args.removeFirst();
  QString error;
  const auto options = tarvo::PostCommandOptions::parse(args, &error);
  if (!options) {
    std::fprintf(stderr, "tarvo-post: %s\nUse tarvo-post --help para ver as opções.\n", error.toUtf8().constData());
    return tarvo::PostCommand::kRefused;
  }
  return tarvo::PostCommand(*options).run();
}
