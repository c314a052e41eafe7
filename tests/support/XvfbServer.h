#pragma once
#include <string>
#include <sys/types.h>

namespace tarvo::test {

// A real X server for a test: Xvfb on a display number it picks itself (-displayfd), with
// its default behaviour of resetting whenever its last client leaves. Started by the
// constructor, stopped by the destructor. Plain POSIX, so that it can run in a process
// that has no Qt application (the library makes its own).
class XvfbServer {
public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace tarvo::test
