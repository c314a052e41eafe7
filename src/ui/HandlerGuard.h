#pragma once
#include <QObject>
#include <exception>
#include <functional>
#include <utility>

namespace tarvo {

// Debian's Qt has no exception tables: nothing may cross its event loop. Every slot,
// event handler and export body runs inside guarded(); an escaping exception goes to the
// installed hook (the error dialog's Translate), a SilentAbort is swallowed.
using ExceptionHook = std::function<void(const std::exception&)>;

void setExceptionHook(ExceptionHook hook);  // empty: plain error message box
bool hasExceptionHook();

// Hands an exception to the hook; never throws (a failing hook falls back to a plain box).
void reportException(std::exception_ptr e);

template <typename F>
void guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    reportException(std::current_exception());
  }
}

// connect() whose slot body runs inside guarded().
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F f) {
  return QObject::connect(sender, signal, context, [f = std::move(f)](auto&&... args) {
    guarded([&] { f(std::forward<decltype(args)>(args)...); });
  });
}

}
