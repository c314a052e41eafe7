#include "HostOptions.h"
#include "HostRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <iostream>

namespace {

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The screen as a person would see it with the library's window open, then closed.
bool saveScreenshot(const std::string& path) {
  settle(800);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->close();
  settle(100);
  return shot.save(QString::fromStdString(path), "PNG");
}

}

// A host that is a Qt program: the library reuses this QApplication.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  HostOptions o = parseHostOptions(argc, argv);
  if (o.help || !o.error.empty()) {
    if (!o.error.empty()) std::cerr << "tarvo-host-qt: " << o.error << "\n";
    std::cerr << hostUsage();
    return o.help ? 0 : 2;
  }
  if (o.screenshot.empty()) return runHost(o);
  o.modal = false;
  bool saved = false;
  const int rc = runHost(o, [&] { saved = saveScreenshot(o.screenshot); });
  if (!saved) std::cerr << "tarvo-host-qt: could not save " << o.screenshot << "\n";
  return rc != 0 ? rc : (saved ? 0 : 1);
}
