#include "LibraryLoader.h"

#include <dlfcn.h>
#include <stdexcept>

namespace {
template <typename F>
F symbol(void* handle, const char* name) {
  void* p = dlsym(handle, name);
  if (!p) throw std::runtime_error(std::string("export missing: ") + name);
  return reinterpret_cast<F>(p);
}
}

LibraryLoader::LibraryLoader(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
  DBSync = symbol<DBSyncFn>(handle_, "DBSync");
  Ex_F_ProcessarContabilizacao = symbol<ExFProcessarContabilizacaoFn>(handle_, "Ex_F_ProcessarContabilizacao");
  LibExit = symbol<LibExitFn>(handle_, "LibExit");
  TarvoLastError = symbol<TarvoLastErrorFn>(handle_, "TarvoLastError");
  TarvoRunEventLoop = symbol<TarvoRunEventLoopFn>(handle_, "TarvoRunEventLoop");
}

LibraryLoader::~LibraryLoader() { unload(); }

void LibraryLoader::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void LibraryLoader::check(int rc, const char* what) const {
  if (rc == TARVO_OK) return;
  throw std::runtime_error(std::string(what) + " failed: " + TarvoLastError());
}
