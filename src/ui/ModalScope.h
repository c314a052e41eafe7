#pragma once
#include <QString>

namespace tarvo {

// Marks our own code as being on the stack while it turns an event loop: a modal window, a
// message box, the progress window, a system dialog, printing, or a plain loop of ours. A
// host timer that fires meanwhile calls the exports from inside that loop; what they would
// release or replace is still in use further up the stack, so they refuse while one is held.
// GUI thread only, like everything it guards.
class ModalScope {
public:
  enum class Kind { Window, Message, Progress, PrintDialog, FileDialog, Printing, EventLoop };

  explicit ModalScope(Kind kind);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

  static bool active() { return depth_ > 0; }
  static int depth() { return depth_; }
  // The innermost one, as the host is told: "mostrando uma mensagem".
  static QString describeInnermost();

private:
  static inline int depth_ = 0;
  static inline Kind innermost_ = Kind::EventLoop;
  Kind outer_;
};

}
