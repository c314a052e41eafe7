// What the user waits for when the ERP opens the posting function: load the library,
// DBSync, the posting window painted with its lists filled. Measured against a bare Qt
// program doing the work any plug-in must do: connect with libpq to the same server, run one
// query, show one window, painted. Each side is a whole process (both pay for starting it,
// for starting Qt and for the host's connection); the wait runs from the spawn to the first
// paint of the window, which the child reports through a pipe: what either side does after
// it (closing, LibExit, unloading) is not waited for. The two sides alternate in one run; the
// figure is the median of the per-pair ratios, and the medians of each side's steps follow.
// Needs the throwaway cluster (scripts/bench starts it) and QT_QPA_PLATFORM=offscreen.
#include "PairedRatio.h"
#include "tarvoctb.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

std::string selfPath;

// The child's descriptor for its report: one "step nanoseconds" line per step, on the
// system's monotonic clock, which the parent shares.
constexpr int kReportFd = 3;

long long now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class Steps {
public:
  void mark(const char* step) { marks_.emplace_back(step, now()); }
  // Sent once the window is painted: the parent stops waiting there.
  void send() const {
    std::string text;
    for (const auto& [step, at] : marks_) text += std::string(step) + ' ' + std::to_string(at) + '\n';
    if (write(kReportFd, text.data(), text.size()) != ssize_t(text.size())) std::exit(9);
    close(kReportFd);
  }

private:
  std::vector<std::pair<const char*, long long>> marks_;
};

// The first paint of a visible window whose object name is the one expected (any, when
// empty). Seen as the paint event arrives; the frame is complete when the event loop's pass
// that delivered it returns.
class FirstPaint : public QObject {
public:
  explicit FirstPaint(QString windowName) : windowName_(std::move(windowName)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~FirstPaint() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      if (auto* w = qobject_cast<QWidget*>(watched)) {
        QWidget* window = w->window();
        if (window->isVisible() && (windowName_.isEmpty() || window->objectName() == windowName_)) painted_ = true;
      }
    return false;
  }
  void wait() {
    QElapsedTimer t;
    t.start();
    while (!painted_ && t.elapsed() < 10000) QApplication::processEvents();
    if (painted_) return;
    std::fprintf(stderr, "no window was painted\n");
    std::exit(3);
  }

private:
  QString windowName_;
  bool painted_ = false;
};

int childBare(int argc, char** argv) {
  Steps steps;
  steps.mark("main");
  QApplication app(argc, argv);
  steps.mark("qt");
  PGconn* connection = PQconnectdb("");
  if (PQstatus(connection) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(connection));
    return 4;
  }
  steps.mark("connected");
  PGresult* result = PQexec(connection, "SELECT CURRENT_TIMESTAMP");
  const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
  PQclear(result);
  if (!answered) return 8;
  steps.mark("queried");
  FirstPaint paint{QString()};
  QDialog window;
  window.resize(398, 210);
  window.show();
  steps.mark("shown");
  paint.wait();
  steps.mark("painted");
  steps.send();
  PQfinish(connection);
  return 0;
}

int childLibrary() {
  Steps steps;
  steps.mark("main");
  PGconn* host = PQconnectdb("");
  if (PQstatus(host) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(host));
    return 4;
  }
  steps.mark("connected");
  void* lib = dlopen(TARVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return 5;
  auto sync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
  auto open = reinterpret_cast<ExFProcessarContabilizacaoFn>(dlsym(lib, "Ex_F_ProcessarContabilizacao"));
  auto exitLib = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
  steps.mark("loaded");
  if (sync(0, reinterpret_cast<uintptr_t>(host), 0) != TARVO_OK) return 6;
  steps.mark("synced");
  {
    // The window fills its lists as it is shown, inside the call: its first paint has them.
    FirstPaint paint{QStringLiteral("F_ProcessarContabilizacao")};
    if (open(0, 0) != TARVO_OK) return 7;
    steps.mark("shown");
    paint.wait();
    steps.mark("painted");
  }
  steps.send();
  if (exitLib() != TARVO_OK) return 10;
  dlclose(lib);
  PQfinish(host);
  return 0;
}

struct ChildRun {
  double seconds = -1;                          // spawn to painted
  std::vector<std::pair<std::string, double>> steps;  // seconds since the spawn
};

// Runs one child process to its end; the wait until its window was painted.
ChildRun runChild(const char* mode) {
  ChildRun run;
  int report[2];
  if (pipe(report) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end first: it may be the very number the report is given.
  posix_spawn_file_actions_addclose(&actions, report[0]);
  posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
  char* args[] = {selfPath.data(), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  const long long start = now();
  const int spawned = posix_spawn(&pid, selfPath.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; spawned == 0 && (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(report[0]);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  char step[32];
  long long at = 0;
  for (const char* line = text.c_str(); std::sscanf(line, "%31s %lld", step, &at) == 2;) {
    run.steps.emplace_back(step, double(at - start) / 1e9);
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  if (run.steps.empty() || run.steps.back().first != "painted") return run;
  run.seconds = run.steps.back().second;
  return run;
}

// The median time of each step since the spawn, in the order the child took them.
class StepMedians {
public:
  void add(const ChildRun& run) {
    for (const auto& [step, at] : run.steps) {
      if (std::find(order_.begin(), order_.end(), step) == order_.end()) order_.push_back(step);
      times_[step].push_back(at);
    }
  }
  void print(const char* side) const {
    std::printf("  %s, median ms since the spawn:", side);
    for (const std::string& step : order_) {
      std::vector<double> t = times_.at(step);
      std::sort(t.begin(), t.end());
      std::printf(" %s %.1f", step.c_str(), 1000 * t[t.size() / 2]);
    }
    std::printf("\n");
  }

private:
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> times_;
};

PairedRatio openRatio;
StepMedians bareSteps;
StepMedians librarySteps;

// Each iteration is one pair: the bare program, then the library's road.
void BM_BareThenLibrary(benchmark::State& state) {
  for (auto _ : state) {
    const ChildRun bare = runChild("--child=bare");
    const ChildRun library = runChild("--child=library");
    if (bare.seconds < 0 || library.seconds < 0) {
      state.SkipWithError("child failed");
      return;
    }
    openRatio.add(bare.seconds, library.seconds);
    bareSteps.add(bare);
    librarySteps.add(library);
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
  if (openRatio.pairs() > 0) {
    bareSteps.print("bare");
    librarySteps.print("library");
  }
  return 0;
}
