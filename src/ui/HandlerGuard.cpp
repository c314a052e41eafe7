#include "HandlerGuard.h"

#include "Dialogs.h"
#include "SilentAbort.h"

#include <QString>
#include <stdexcept>

namespace tarvo {

namespace {

ExceptionHook& installedHook() {
  static ExceptionHook hook;
  return hook;
}

// A hook that shows a modal window may see a second failure from inside that window's
// own event loop; it must not be entered twice.
int& hookDepth() {
  static int depth = 0;
  return depth;
}

class HookDepthScope {
public:
  HookDepthScope() { ++hookDepth(); }
  ~HookDepthScope() { --hookDepth(); }
  HookDepthScope(const HookDepthScope&) = delete;
  HookDepthScope& operator=(const HookDepthScope&) = delete;
};

void showPlainError(const QString& text) noexcept {
  try {
    ShowMessage(MessageKind::Error, text);
  } catch (...) {
    // Nothing left to tell the user with; never let it cross the event loop.
  }
}

void deliver(const std::exception& failure) noexcept {
  const QString text = QString::fromUtf8(failure.what());
  ExceptionHook hook = installedHook();  // a copy: the hook may replace itself
  if (!hook || hookDepth() > 0) {
    showPlainError(text);
    return;
  }
  try {
    HookDepthScope scope;
    hook(failure);
  } catch (const SilentAbort&) {
  } catch (...) {
    // The hook could not show the failure: the user still learns of the original one.
    showPlainError(text);
  }
}

}  // namespace

void setExceptionHook(ExceptionHook hook) { installedHook() = std::move(hook); }

bool hasExceptionHook() { return static_cast<bool>(installedHook()); }

void reportException(std::exception_ptr e) {
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const SilentAbort&) {
  } catch (const std::exception& failure) {
    deliver(failure);
  } catch (...) {
    deliver(std::runtime_error("Erro desconhecido."));
  }
}

}  // namespace tarvo
