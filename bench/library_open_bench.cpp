// What the user waits for when the ERP opens the posting function: load the library,
// DBSync, the posting window shown. Measured against a bare Qt program doing the work any
// plug-in must do: connect with libpq to the same server, run one query, show one window.
// Each side is a whole process (both pay for starting Qt and for the host's connection),
// the two alternating in one run; the figure is the median of the per-pair ratios.
// Needs the throwaway cluster (scripts/bench starts it) and QT_QPA_PLATFORM=offscreen.
#include "PairedRatio.h"
#include "tarvoctb.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string selfPath;

void waitUntilExposed() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000) {
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) return;
  }
  std::fprintf(stderr, "no window became visible\n");
  std::exit(3);
}

int childBare(int argc, char** argv) {
  QApplication app(argc, argv);
  PGconn* connection = PQconnectdb("");
  if (PQstatus(connection) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(connection));
    return 4;
  }
  PGresult* result = PQexec(connection, "SELECT CURRENT_TIMESTAMP");
  const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
  PQclear(result);
  if (!answered) return 8;
  QDialog window;
  window.resize(398, 210);
  window.show();
  waitUntilExposed();
  PQfinish(connection);
  return 0;
}

int childLibrary() {
  PGconn* host = PQconnectdb("");
  if (PQstatus(host) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(host));
    return 4;
  }
  void* lib = dlopen(TARVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return 5;
  auto sync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
  auto open = reinterpret_cast<ExFProcessarContabilizacaoFn>(dlsym(lib, "Ex_F_ProcessarContabilizacao"));
  auto exitLib = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
  if (sync(0, reinterpret_cast<uintptr_t>(host), 0) != TARVO_OK) return 6;
  if (open(0, 0) != TARVO_OK) return 7;
  waitUntilExposed();
  exitLib();
  dlclose(lib);
  PQfinish(host);
  return 0;
}

// Runs one child process to its end; its wall time in seconds, or a negative value.
double secondsOfChild(const char* mode) {
  const auto start = std::chrono::steady_clock::now();
  char* args[] = {selfPath.data(), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, selfPath.c_str(), nullptr, nullptr, args, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PairedRatio openRatio;

// Each iteration is one pair: the bare program, then the library's road.
void BM_BareThenLibrary(benchmark::State& state) {
  for (auto _ : state) {
    const double bare = secondsOfChild("--child=bare");
    const double library = secondsOfChild("--child=library");
    if (bare < 0 || library < 0) {
      state.SkipWithError("child failed");
      return;
    }
    openRatio.add(bare, library);
  }
}
BENCHMARK(BM_BareThenLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}

int main(int argc, char** argv) {
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  selfPath = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(argv[0]);
  if (argc > 1 && std::strcmp(argv[1], "--child=bare") == 0) return childBare(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--child=library") == 0) return childLibrary();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  openRatio.print("library_open", 1.5);
  return 0;
}
