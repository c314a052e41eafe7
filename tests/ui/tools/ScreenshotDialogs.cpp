#include "ScreenshotDialogs.h"

#include "ApplicationContext.h"
#include "Database.h"

#include <cstdio>
#include <libpq-fe.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

namespace tarvo::tools {

ModalResult ScreenshotDialogs::message(MessageKind, const QString& text, MessageButtons buttons) {
  problems_ << QStringLiteral("message box: ") + text;
  return buttons == MessageButtons::YesNo ? ModalResult::Yes : ModalResult::Ok;
}

ModalResult ScreenshotDialogs::printDialog(QPrinter&) {
  problems_ << QStringLiteral("print dialog");
  return ModalResult::Cancel;
}

ModalResult ScreenshotDialogs::showModal(QDialog* window) {
  const QString path = outputs_.value(window->objectName());
  // Give the window time to be mapped and painted by the X server before grabbing it.
  QTimer::singleShot(500, window, [this, window, path] {
    if (!path.isEmpty()) grabInto(window, path);
    window->done(1);
  });
  return modalResultFromCode(window->exec());
}

void ScreenshotDialogs::grabInto(QDialog* window, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (window->grab().save(path, "PNG"))
    saved_ << path;
  else
    problems_ << QStringLiteral("cannot write ") + path;
}

bool adoptDataBaseFromEnvironment(ApplicationContext& context, const char* tool) {
  PGconn* conn = PQconnectdb("");
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "%s: no database: %s", tool, PQerrorMessage(conn));
    PQfinish(conn);
    return false;
  }
  auto* database = new Database(QStringLiteral("Data_Base"));
  database->adopt(conn);
  context.onRelease([database, conn] {
    delete database;
    PQfinish(conn);
  });
  return true;
}

}  // namespace tarvo::tools
