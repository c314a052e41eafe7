#include "LibraryHostFixture.h"

#include <dlfcn.h>

namespace tarvo::test {

void LibraryHostFixture::SetUp() {
  host_ = connectRaw("tarvo");
  execRaw(host_.get(), "delete from tarvo.tarvo_session");
  load();
}

void LibraryHostFixture::TearDown() {
  if (library_) {
    LibExit_();
    unload();
  }
}

void LibraryHostFixture::load() {
  library_ = dlopen(TARVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library_, nullptr) << dlerror();
  DBSync_ = reinterpret_cast<DBSyncFn>(dlsym(library_, "DBSync"));
  Ex_F_ProcessarContabilizacao_ =
      reinterpret_cast<ExFProcessarContabilizacaoFn>(dlsym(library_, "Ex_F_ProcessarContabilizacao"));
  LibExit_ = reinterpret_cast<LibExitFn>(dlsym(library_, "LibExit"));
  TarvoLastError_ = reinterpret_cast<TarvoLastErrorFn>(dlsym(library_, "TarvoLastError"));
  ASSERT_TRUE(DBSync_ && Ex_F_ProcessarContabilizacao_ && LibExit_ && TarvoLastError_);
}

void LibraryHostFixture::unload() {
  if (library_) dlclose(library_);
  library_ = nullptr;
}

bool LibraryHostFixture::libraryStillMapped() const {
  void* h = dlopen(TARVO_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

void LibraryHostFixture::writeHandOver(const std::vector<std::pair<std::string, std::string>>& rows) {
  int position = 1;
  for (const auto& [name, value] : rows) insertSessionRow(host_.get(), "*BDE*" + name, value, position++);
}

void LibraryHostFixture::shiftServerClock(int minutes) {
  execRaw(host_.get(), "call tarvo.desloca_sysdate(" + std::to_string(minutes) + ")");
}

int LibraryHostFixture::sessionRows() {
  return std::stoi(scalarRaw(host_.get(), "select count(*) from tarvo.tarvo_session"));
}

}
