#pragma once
#include <QString>
#include <cstdio>

namespace tarvo {

// Progress of tarvo-post on stderr: a bar redrawn in place when stderr is a terminal,
// plain lines (one per step) when it is not, so logs of schedulers stay readable. Progress
// shows only when asked for (`shown`); errors always do.
class TerminalProgress {
public:
  // Whether progress shows by default: when `out` is a terminal.
  static bool shownByDefault(std::FILE* out = stderr);
  explicit TerminalProgress(std::FILE* out = stderr, bool shown = true);
  // A step begins ("Gerando os lançamentos contábeis...").
  void step(const QString& text);
  // done of total, with what was just finished.
  void advance(int done, int total, const QString& what);
  // A message that stays visible among the progress (an error of one root, a notice).
  void line(const QString& text);
  // A message that shows with or without the progress: why the run did not do what it was
  // asked (a refusal, a stop, a signal's cancel).
  void error(const QString& text);
  void finish();  // ends a bar left on the line

  bool isTerminal() const { return terminal_; }
  bool shown() const { return shown_; }

private:
  void endBar();

  std::FILE* out_;
  bool shown_;
  bool terminal_;
  bool barOpen_ = false;
};

}
