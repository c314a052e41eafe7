#include "LibraryRuntime.h"

#include "ApplicationContext.h"
#include "ConnectionBusy.h"
#include "ConnectionHandOver.h"
#include "TDataModule_Library.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "ModalScope.h"
#include "OnlineInconsistencyBranch.h"
#include "PesquisaGlobal.h"
#include "TF_Erro.h"
#include "ServerClockCheck.h"
#include "TF_ProcessarContabilizacao.h"
#include "U_TARVO.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace tarvo {

namespace {

// A host timer fired inside a loop of ours (a message box, a modal window, the progress
// window...) calls in while the code that turns that loop still uses what the call would
// release or replace: refused, the host calls again once we have returned to it.
void refuseWhileOnStack(const char* call) {
  if (!ModalScope::active()) return;
  throw ApplicationContextError(QStringLiteral("%1 recusada: a biblioteca está %2; chame de novo depois que ela "
                                               "voltar ao programa.")
                                    .arg(QLatin1String(call), ModalScope::describeInnermost())
                                    .toStdString());
}

template <typename T>
void destroyReference(T*& reference) {
  T* object = reference;
  reference = nullptr;
  delete object;
}

// A window never read was never made: nothing to delete.
template <typename T>
void destroyReference(LongLived<T>& reference) {
  delete reference.take();
}

// The long-lived windows, made on their first read (see LongLived) and owned by the context.
template <typename T>
T* makeOwned() {
  return ApplicationContext::instance().own(new T());
}

TF_Erro* makeErrorDialog() {
  TF_Erro* dialog = makeOwned<TF_Erro>();
  dialog->setInconsistencyBranch(ShowOnlineInconsistencies);
  return dialog;
}

}

LibraryRuntime& LibraryRuntime::instance() {
  static LibraryRuntime runtime;
  return runtime;
}

void LibraryRuntime::ensureLoaded() {
  ApplicationContext::instance().requireGuiThread();
  if (loaded_) return;
  createLongLivedObjects();
  loaded_ = true;
}

// The windows exist from the load on as their references are read: each is made on its first
// read, so that the load and the posting window wait for none of them.
void LibraryRuntime::createLongLivedObjects() {
  F_PesquisaGlobal.makeOnFirstRead(&makeOwned<TF_PesquisaGlobal>);
  F_PesquisaGlobal2.makeOnFirstRead(&makeOwned<TF_PesquisaGlobal2>);
  F_PesquisaGlobal5.makeOnFirstRead(&makeOwned<TF_PesquisaGlobal5>);
  F_PesquisaGlobal5Report.makeOnFirstRead(&makeOwned<TF_PesquisaGlobal5Report>);
  F_Erro.makeOnFirstRead(&makeErrorDialog);
  DataModule_Library = new TDataModule_Library();
  // From the first call on, not only after DBSync: a window opened on the library's own
  // connection reports its failures through the error dialog as well, with the database's
  // message and the technical text, never as a bare message box.
  installErrorDialogHook();
}

void LibraryRuntime::DBSync(std::uintptr_t handle) {
  refuseWhileOnStack("DBSync");
  ensureLoaded();
  installErrorDialogHook();  // installed at load already; DBSync's own step all the same
  HandOverConnection(*DataModule_Library, reinterpret_cast<void*>(handle));
  ApplicationContext::instance().setLanguage(DataModule_Library->siLangDispatcher_Main.activeLanguage());
}

void LibraryRuntime::Ex_F_ProcessarContabilizacao(bool modal) {
  refuseWhileOnStack("Ex_F_ProcessarContabilizacao");
  ensureLoaded();
  // Until the window is shown it belongs to this call: a failure (the clock query) frees it.
  std::unique_ptr<TF_ProcessarContabilizacao> form(CreateForm<TF_ProcessarContabilizacao>());
  F_ProcessarContabilizacao = form.get();
  const QDateTime server = DataHoraServidor();
  const QDateTime local = QDateTime::currentDateTime();
  if (!modal) {
    // Closed, it is freed with its queries and filter; the reference clears itself.
    form->setAttribute(Qt::WA_DeleteOnClose);
    ApplicationContext::instance().own(form.get())->show();
    form.release();
    return;
  }
  ApplicationContext::prepareWindow(form.get());
  if (ServerClockCheck::tooFarApart(server, local)) {
    ShowMessage(
        MessageKind::Warning,
        QCoreApplication::translate("LibraryRuntime", "Data/hora do servidor é muito diferente do computador local."));
    return;
  }
  Dialogs::current().showModal(form.get());
}

void LibraryRuntime::LibExit() {
  if (!loaded_ && !ApplicationContext::existing()) return;
  if (ApplicationContext::existing()) ApplicationContext::existing()->requireGuiThread();
  refuseWhileOnStack("LibExit");
  // Called from the host's loop while a long statement of ours waits in it: what would be
  // released is still in use further up the stack.
  if (DataModule_Library && DataModule_Library->Database1.statementInFlight())
    throw ConnectionBusy(
        "A biblioteca não pode ser liberada enquanto uma instrução está em andamento; "
        "chame LibExit depois que ela terminar.");
  setExceptionHook({});
  destroyReference(F_PesquisaGlobal);
  destroyReference(F_PesquisaGlobal2);
  destroyReference(F_PesquisaGlobal5);
  destroyReference(F_PesquisaGlobal5Report);
  destroyReference(F_Erro);
  destroyReference(DataModule_Library);
  F_ProcessarContabilizacao = nullptr;
  ApplicationContext::release();
  loaded_ = false;
}

void LibraryRuntime::runEventLoop() {
  ensureLoaded();
  const ModalScope onStack(ModalScope::Kind::EventLoop);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && qobject_cast<TF_ProcessarContabilizacao*>(w)) return;
    loop.quit();
  });
  poll.start(100);
  loop.exec();
}

}
