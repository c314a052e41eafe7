#include "TerminalProgress.h"

#include <unistd.h>

namespace tarvo {

namespace {

constexpr int kBarWidth = 30;

}

bool TerminalProgress::shownByDefault(std::FILE* out) { return isatty(fileno(out)) == 1; }

TerminalProgress::TerminalProgress(std::FILE* out, bool shown)
    : out_(out), shown_(shown), terminal_(isatty(fileno(out)) == 1) {}

void TerminalProgress::endBar() {
  if (!barOpen_) return;
  std::fputc('\n', out_);
  barOpen_ = false;
}

void TerminalProgress::step(const QString& text) {
  if (!shown_) return;
  endBar();
  std::fprintf(out_, "tarvo-post: %s\n", text.toUtf8().constData());
  std::fflush(out_);
}

void TerminalProgress::advance(int done, int total, const QString& what) {
  if (!shown_) return;
  const int percent = total > 0 ? qBound(0, done * 100 / total, 100) : 100;
  if (!terminal_) {
    std::fprintf(out_, "tarvo-post: %d/%d (%d%%) %s\n", done, total, percent, what.toUtf8().constData());
    std::fflush(out_);
    return;
  }
  const int filled = percent * kBarWidth / 100;
  const QByteArray bar = QByteArray(filled, '#') + QByteArray(kBarWidth - filled, ' ');
  // \033[K clears what a longer earlier text left on the line.
  std::fprintf(out_, "\r[%s] %3d%% %d/%d %s\033[K", bar.constData(), percent, done, total, what.toUtf8().constData());
  std::fflush(out_);
  barOpen_ = true;
}

void TerminalProgress::line(const QString& text) {
  if (shown_) error(text);
}

void TerminalProgress::error(const QString& text) {
  endBar();
  std::fprintf(out_, "tarvo-post: %s\n", text.toUtf8().constData());
  std::fflush(out_);
}

void TerminalProgress::finish() { endBar(); }

}
