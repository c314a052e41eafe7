#pragma once
#include <cstdint>

namespace tarvo {

// The library's life between load and LibExit: the load sequence (run on the first export
// call, never inside the dynamic loader), the hand-over, the posting window, the release.
class LibraryRuntime {
public:
  static LibraryRuntime& instance();

  void DBSync(std::uintptr_t handle);
  void Ex_F_ProcessarContabilizacao(bool modal);
  void LibExit();
  void runEventLoop();

private:
  LibraryRuntime() = default;
  void ensureLoaded();
  void createLongLivedObjects();
  bool loaded_ = false;
};

}
