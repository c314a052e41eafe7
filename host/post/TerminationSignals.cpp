#include "TerminationSignals.h"

#include "TerminalProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace tarvo {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t firstSignal = 0;
int pipeEnds[2] = {-1, -1};
// The second signal's line, translated before the handler is installed: the handler may
// only write it.
char secondSignalLine[512];
size_t secondSignalLength = 0;

// Only async-signal-safe calls here.
extern "C" void onTerminationSignal(int signal) {
  if (firstSignal != 0) {
    (void)!write(STDERR_FILENO, secondSignalLine, secondSignalLength);
    _exit(TerminationSignals::exitCode(signal));
  }
  firstSignal = signal;
  const int saved = errno;
  const char byte = 1;
  (void)!write(pipeEnds[1], &byte, 1);
  errno = saved;
}

// Waits on the connection's socket and the signals' pipe; the first signal sends the server
// a cancel request, then only the server's answer is awaited.
class SignalWatchingWait : public StatementWait {
public:
  SignalWatchingWait(TerminationSignals& watched, TerminalProgress& progress)
      : signals_(watched), progress_(progress) {}

  void wait(StatementInFlight& statement) override {
    while (!statement.poll()) {
      if (signals_.received() && !statement.cancelSent()) {
        signals_.announce(progress_);
        statement.cancel();
      }
      pollfd watched[2] = {{statement.socket(), POLLIN, 0}, {signals_.descriptor(), POLLIN, 0}};
      if (::poll(watched, statement.cancelSent() ? 1 : 2, -1) < 0 && errno != EINTR)
        throw std::runtime_error("poll: não foi possível aguardar o servidor.");
    }
  }
  bool cancelRequested() const override { return signals_.received() != 0; }

private:
  TerminationSignals& signals_;
  TerminalProgress& progress_;
};

}  // namespace

TerminationSignals::TerminationSignals() {
  if (pipeEnds[0] >= 0) throw std::logic_error("TerminationSignals: already installed");
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("pipe2: não foi possível criar o canal dos sinais.");
  firstSignal = 0;
  const QByteArray line = tr("tarvo-post: segundo sinal recebido: encerrando imediatamente.\n").toUtf8();
  secondSignalLength = std::min(size_t(line.size()), sizeof secondSignalLine);
  std::memcpy(secondSignalLine, line.constData(), secondSignalLength);
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // other system calls go on; the wait's poll wakes all the same
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

int TerminationSignals::received() const { return firstSignal; }

int TerminationSignals::descriptor() const { return pipeEnds[0]; }

QString TerminationSignals::name(int signal) {
  switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
  }
  return tr("sinal %1").arg(signal);
}

void TerminationSignals::announce(TerminalProgress& progress) {
  if (announced_ || !received()) return;
  announced_ = true;
  progress.error(
      tr("%1 recebido: cancelando o processamento (um segundo sinal encerra imediatamente)...").arg(name(received())));
}

std::unique_ptr<StatementWait> TerminationSignals::statementWait(TerminalProgress& progress) {
  return std::make_unique<SignalWatchingWait>(*this, progress);
}

}
