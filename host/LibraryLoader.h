#pragma once
#include "tarvoctb.h"

#include <string>

// dlopen/dlsym of the library's exports; dlclose on destruction (or unload()).
class LibraryLoader {
public:
  explicit LibraryLoader(const std::string& path);
  ~LibraryLoader();
  LibraryLoader(const LibraryLoader&) = delete;
  LibraryLoader& operator=(const LibraryLoader&) = delete;

  void unload();
  bool loaded() const { return handle_ != nullptr; }

  DBSyncFn DBSync = nullptr;
  ExFProcessarContabilizacaoFn Ex_F_ProcessarContabilizacao = nullptr;
  LibExitFn LibExit = nullptr;
  TarvoLastErrorFn TarvoLastError = nullptr;
  TarvoRunEventLoopFn TarvoRunEventLoop = nullptr;

  // Throws std::runtime_error with the library's last error text when rc != TARVO_OK.
  void check(int rc, const char* what) const;

private:
  void* handle_ = nullptr;
};
