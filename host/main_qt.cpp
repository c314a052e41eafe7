#include "HostOptions.h"
#include "HostRun.h"

#include <QApplication>
#include <iostream>

// A host that is a Qt program: the library reuses this QApplication.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const HostOptions o = parseHostOptions(argc, argv);
  if (o.help || !o.error.empty()) {
    if (!o.error.empty()) std::cerr << "tarvo-host-qt: " << o.error << "\n";
    std::cerr << hostUsage();
    return o.help ? 0 : 2;
  }
  return runHost(o);
}
