// The exports: plain C, and nothing unwinds into the host.
#include "tarvoctb.h"

#include "ApplicationContext.h"
#include "LibraryRuntime.h"
#include "SilentAbort.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Written only by the thread that owns the library (see claimCall).
std::string lastError;

// The thread the library belongs to while it is alive (0: nobody yet, or released). Only
// that thread touches the library's state; every other caller is refused before it does.
std::atomic<pid_t> ownerThread{0};

// What TarvoLastError gives this thread: its own last call's text. A plain pointer, so no
// thread-local destructor keeps the library mapped after dlclose.
thread_local const char* threadError = "";

constexpr const char* kWrongThread = "A biblioteca só pode ser chamada pela thread da interface gráfica do programa.";

// Who may make the first call: the thread of the host's application object, or, when the
// host has none, the process's main thread (our own application object must live there).
bool mayStartTheLibrary() {
  if (const QCoreApplication* app = QCoreApplication::instance()) return app->thread() == QThread::currentThread();
  return gettid() == getpid();
}

bool claimCall() {
  const pid_t me = gettid();
  pid_t owner = ownerThread.load(std::memory_order_acquire);
  if (owner == me) return true;
  if (owner != 0 || !mayStartTheLibrary()) return false;
  return ownerThread.compare_exchange_strong(owner, me, std::memory_order_acq_rel);
}

// A call that left nothing alive (LibExit, or a first call that failed) frees the library
// for whichever thread may start it next.
void settleOwner() {
  if (!tarvo::ApplicationContext::existing()) ownerThread.store(0, std::memory_order_release);
}

template <typename F>
int boundary(F&& body) noexcept {
  if (!claimCall()) {
    threadError = kWrongThread;
    return TARVO_REFUSED;
  }
  int code = TARVO_OK;
  lastError.clear();
  try {
    body();
  } catch (const tarvo::SilentAbort&) {
  } catch (const tarvo::ApplicationContextError& e) {
    lastError = e.what();
    code = TARVO_REFUSED;
  } catch (const std::exception& e) {
    lastError = e.what();
    code = TARVO_FAILED;
  } catch (...) {
    lastError = "Falha desconhecida.";
    code = TARVO_FAILED;
  }
  threadError = lastError.c_str();
  settleOwner();
  return code;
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

TARVO_EXPORT const char* TarvoLastError(void) { return threadError; }

TARVO_EXPORT int TarvoRunEventLoop(void) {
  return boundary([&] { runtime().runEventLoop(); });
}
