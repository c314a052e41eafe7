// What opening the posting window again and again leaves on the heap: a host without Qt
// loads the library, DBSync once, then opens the window (not modal), waits until it is shown
// and closes it, N times. After a warm-up of 200 openings, the heap in use (mallinfo2) is
// read before and after the N openings; Qt's pixmap cache, which the style and the icons
// fill, stays on as in any host. Prints
//   figure window_openings_heap_growth_kb: KB over N openings
//   ratio window_openings_heap_growth_mb_per_10k: MB per 10,000 openings (goal <= 1)
//   tarvo_bench_window_memory [N]     (default 10000; about one minute offscreen)
// Needs the throwaway cluster (scripts/bench starts it) and QT_QPA_PLATFORM=offscreen.
#include "tarvoctb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <malloc.h>

namespace {

size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

QWidget* shownWindow() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000) {
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) return w;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int openings = argc > 1 ? std::atoi(argv[1]) : 10000;
  constexpr int kWarmUp = 200;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PGconn* host = PQconnectdb("");
  if (PQstatus(host) != CONNECTION_OK) {
    std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(host));
    return 1;
  }
  void* lib = dlopen(TARVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto sync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
  auto open = reinterpret_cast<ExFProcessarContabilizacaoFn>(dlsym(lib, "Ex_F_ProcessarContabilizacao"));
  auto exitLib = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
  auto lastError = reinterpret_cast<TarvoLastErrorFn>(dlsym(lib, "TarvoLastError"));
  if (sync(0, reinterpret_cast<uintptr_t>(host), 0) != TARVO_OK) {
    std::fprintf(stderr, "DBSync: %s\n", lastError());
    return 1;
  }
  auto openAndClose = [&] {
    if (open(0, 0) != TARVO_OK) {
      std::fprintf(stderr, "Ex_F_ProcessarContabilizacao: %s\n", lastError());
      std::exit(1);
    }
    QWidget* window = shownWindow();
    if (!window) {
      std::fprintf(stderr, "no window became visible\n");
      std::exit(1);
    }
    window->close();  // deleted on close, after the deferred deletion below
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  };
  for (int i = 0; i < kWarmUp; ++i) openAndClose();
  malloc_trim(0);
  const size_t before = heapInUse();
  for (int i = 0; i < openings; ++i) openAndClose();
  malloc_trim(0);
  const double grownKb = (double(heapInUse()) - double(before)) / 1024.0;
  std::printf("figure window_openings_heap_growth_kb: %.1f over %d openings (%.3f KB each)\n", grownKb, openings,
              grownKb / openings);
  std::printf("ratio window_openings_heap_growth_mb_per_10k: %.3f (goal <= 1)\n",
              grownKb / 1024.0 * 10000.0 / openings);
  exitLib();
  dlclose(lib);
  PQfinish(host);
  return 0;
}
