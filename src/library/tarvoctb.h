/* tarvo-ctb: the exports the ERP host calls. Plain C, so any host can use it.
 *
 * Calling order: load the library; write the hand-over rows (tarvo.tarvo_session, names
 * prefixed "*BDE*") through the session whose handle is passed; DBSync; then
 * Ex_F_ProcessarContabilizacao as often as needed; LibExit; unload.
 * Every call must come from the host's GUI thread: the thread of the host's QApplication, or,
 * in a host without one, the process's main thread. A call from any other thread is refused
 * (TARVO_REFUSED) before it touches anything of the library.
 * A call after LibExit starts the library afresh, as after unloading and loading it again.
 *
 * DBSync, Ex_F_ProcessarContabilizacao and LibExit are refused (TARVO_REFUSED, nothing
 * changed) while one of the library's own loops is on the stack: a modal window, a message
 * box, the progress window of a long statement, the print or file dialog, printing, or
 * TarvoRunEventLoop. A host timer that fires then runs inside that loop; call again once it
 * has returned.
 *
 * Failures never unwind into the host: each export returns TARVO_OK or an error code, and
 * TarvoLastError() gives the text (UTF-8) of the last call made on the calling thread, until
 * that thread's next call.
 */
#ifndef TARVOCTB_H
#define TARVOCTB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  TARVO_OK = 0,
  TARVO_FAILED = 1, /* the operation raised an error (database, hand-over, clock query) */
  TARVO_REFUSED = 2 /* wrong thread, no display to show windows on, or called while the
                         library is still inside a call of its own (see below) */
};

/* handle: the host's open connection, a PGconn* or an ODBC connection handle (SQLHDBC),
 * passed as a pointer-sized value. Never closed by us. The hand-over row DRIVER (ODBC or
 * LIBPQ) states which one it is. */
int DBSync(uint32_t ignored1, uintptr_t handle, uint32_t ignored2);
/* modal: non-zero shows the window modally and returns when it closes. */
int Ex_F_ProcessarContabilizacao(uint32_t ignored, unsigned char modal);
int LibExit(void);
const char* TarvoLastError(void);
/* For hosts without an event loop of their own: runs the library's event loop until no
 * window of the library is visible. */
int TarvoRunEventLoop(void);

typedef int (*DBSyncFn)(uint32_t, uintptr_t, uint32_t);
typedef int (*ExFProcessarContabilizacaoFn)(uint32_t, unsigned char);
typedef int (*LibExitFn)(void);
typedef const char* (*TarvoLastErrorFn)(void);
typedef int (*TarvoRunEventLoopFn)(void);

#ifdef __cplusplus
}
#endif

#endif
