#pragma once
#include <QObject>
#include <exception>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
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

namespace detail {

// Calls f with the first N of the signal's arguments, N as large as f accepts: slots may
// take fewer arguments than the signal has, and private signals carry a trailing tag.
template <typename F, typename Tuple, std::size_t... I>
constexpr bool acceptsLeading(std::index_sequence<I...>) {
  return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

template <std::size_t N, typename F, typename Tuple>
void callWithLeading(F& f, Tuple& args) {
  if constexpr (acceptsLeading<F, Tuple>(std::make_index_sequence<N>())) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }
    (std::make_index_sequence<N>());
  } else {
    static_assert(N > 0, "the slot accepts none of the signal's arguments");
    if constexpr (N > 0) callWithLeading<N - 1>(f, args);
  }
}

}  // namespace detail

// connect() whose slot body runs inside guarded().
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F f) {
  return QObject::connect(sender, signal, context, [f = std::move(f)](auto&&... args) mutable {
    guarded([&] {
      auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
      detail::callWithLeading<sizeof...(args)>(f, all);
    });
  });
}

}
