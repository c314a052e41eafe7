#pragma once
#include <QCoreApplication>
#include "StatementWait.h"

#include <QString>
#include <memory>
#include <signal.h>

namespace tarvo {

class TerminalProgress;

// SIGINT, SIGTERM and SIGHUP while tarvo-post runs a posting: the first one asks for a cancel
// (the statement in flight is cancelled on the server, the ones still to come are not sent,
// the structure re-validation stops between roots); a second one ends the process at once
// with 128 + its number. One instance at a time; the previous handlers come back with its end.
class TerminationSignals {
  Q_DECLARE_TR_FUNCTIONS(TerminationSignals)

public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first signal's number; 0 while none came.
  int received() const;
  // Readable once a signal came: what a wait polls beside the connection's socket.
  int descriptor() const;
  // Says on stderr, once, which signal came and that the run is being cancelled.
  void announce(TerminalProgress& progress);
  // "SIGTERM", "SIGINT", "SIGHUP".
  static QString name(int signal);
  // The exit code of a run a signal cancelled (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
  static int exitCode(int signal) { return 128 + signal; }

  // A wait for the run's long statements that cancels them when a signal comes.
  std::unique_ptr<StatementWait> statementWait(TerminalProgress& progress);

private:
  struct sigaction previous_[3];
  bool announced_ = false;
};

}
