// The exports: plain C, and nothing unwinds into the host.
#include "tarvoctb.h"

#include "ApplicationContext.h"
#include "LibraryRuntime.h"
#include "SilentAbort.h"

#include <exception>
#include <string>

namespace {

std::string lastError;

template <typename F>
int boundary(F&& body) noexcept {
  lastError.clear();
  try {
    body();
    return TARVO_OK;
  } catch (const tarvo::SilentAbort&) {
    return TARVO_OK;
  } catch (const tarvo::ApplicationContextError& e) {
    lastError = e.what();
    return TARVO_REFUSED;
  } catch (const std::exception& e) {
    lastError = e.what();
    return TARVO_FAILED;
  } catch (...) {
    lastError = "unknown failure";
    return TARVO_FAILED;
  }
}

tarvo::LibraryRuntime& runtime() { return tarvo::LibraryRuntime::instance(); }

}

#define TARVO_EXPORT extern "C" __attribute__((visibility("default")))

TARVO_EXPORT int DBSync(uint32_t, uintptr_t handle, uint32_t) {
  return boundary([&] { runtime().DBSync(handle); });
}

TARVO_EXPORT int Ex_F_ProcessarContabilizacao(uint32_t, unsigned char modal) {
  return boundary([&] { runtime().Ex_F_ProcessarContabilizacao(modal != 0); });
}

TARVO_EXPORT int LibExit(void) {
  return boundary([&] { runtime().LibExit(); });
}

TARVO_EXPORT const char* TarvoLastError(void) { return lastError.c_str(); }

TARVO_EXPORT int TarvoRunEventLoop(void) {
  return boundary([&] { runtime().runEventLoop(); });
}
