#include "HostOptions.h"
#include "HostRun.h"

#include <iostream>

// A host without Qt: the library brings its own application object.
int main(int argc, char** argv) {
  const HostOptions o = parseHostOptions(argc, argv);
  if (o.help || !o.error.empty()) {
    if (!o.error.empty()) std::cerr << "tarvo-host: " << o.error << "\n";
    std::cerr << hostUsage();
    return o.help ? 0 : 2;
  }
  if (!o.screenshot.empty()) {
    std::cerr << "tarvo-host: --screenshot needs tarvo-host-qt\n";
    return 2;
  }
  return runHost(o);
}
