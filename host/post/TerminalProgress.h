#pragma once
#include <QString>
#include <cstdio>

namespace tarvo {

// Progress of tarvo-post on stderr: a bar redrawn in place when stderr is a terminal,
// plain lines (one per step) when it is not, so logs of schedulers stay readable.
class TerminalProgress {
public:
  explicit TerminalProgress(std::FILE* out = stderr);
  // A step begins ("Gerando os lançamentos contábeis...").
  void step(const QString& text);
  // done of total, with what was just finished.
  void advance(int done, int total, const QString& what);
  // A message that must stay visible (an error of one root, a notice).
  void line(const QString& text);
  void finish();  // ends a bar left on the line

  bool isTerminal() const { return terminal_; }

private:
  void endBar();

  std::FILE* out_;
  bool terminal_;
  bool barOpen_ = false;
};

}
