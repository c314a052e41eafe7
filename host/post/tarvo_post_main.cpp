// tarvo-post: the posting run of "Processar Contabilização" for schedulers and scripts.
#include "FontMapping.h"
#include "LanguageTranslation.h"
#include "PostCommand.h"
#include "PostCommandOptions.h"
#include "PostingOutcomeTable.h"

#include <QGuiApplication>
#include <clocale>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt's start-up notes speak of desktop sessions (no XDG_RUNTIME_DIR under cron, where the
// platform looks for a sandbox's portal): nothing a batch program can act on, and cron mails
// every line of stderr. Errors still go out; after the start-up every message does.
void quietStartUp(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if ((type == QtCriticalMsg || type == QtFatalMsg) && qtHandler) qtHandler(type, context, text);
}

// A standard descriptor the caller closed would be the next one opened: the database's socket,
// which the progress and the summary would then write into. Each is taken by /dev/null; the
// output opened read-only, so that writing the summary fails as it would have on a closed one.
void occupyClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  occupyClosedStandardDescriptors();
  // The process holds database and role passwords: no core dump of it, and no other process
  // of the same user attaches to it or reads its memory.
  // LeakSanitizer stops the process through ptrace, which a non-dumpable one refuses.
#ifndef __SANITIZE_ADDRESS__
  prctl(PR_SET_DUMPABLE, 0);
#endif
  // A batch program needs no display: the report is drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(quietStartUp);
  QGuiApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);
  std::setlocale(LC_NUMERIC, "C");
  tarvo::FontMapping::install();

  QStringList args = QGuiApplication::arguments();
  args.removeFirst();
  // Every text from here on (messages, the help, the report) in the language asked for.
  tarvo::LanguageTranslation translation;
  translation.apply(tarvo::PostCommandOptions::requestedLanguage(args));
  QString error;
  const auto options = tarvo::PostCommandOptions::parse(args, &error);
  if (!options) {
    std::fprintf(stderr, "tarvo-post: %s\n%s\n", error.toUtf8().constData(),
                 QCoreApplication::translate("PostCommandOptions", "Use tarvo-post --help para ver as opções.")
                     .toUtf8()
                     .constData());
    return tarvo::PostingOutcomeTable::refused().exitCode;
  }
  return tarvo::PostCommand(*options).run();
}
