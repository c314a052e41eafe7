#pragma once
#include <exception>

namespace tarvo {

// Ends a handler after it has told the user itself. Never reported to anyone.
class SilentAbort : public std::exception {
public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw SilentAbort(); }

}
