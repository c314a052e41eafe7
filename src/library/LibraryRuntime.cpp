#include "LibraryRuntime.h"

#include "ApplicationContext.h"
#include "ConnectionHandOver.h"
#include "DataModule_Library.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "OnlineInconsistencyBranch.h"
#include "U_Erro.h"
#include "U_ProcessarContabilizacao.h"
#include "ServerClockCheck.h"
#include "U_TARVO.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace tarvo {

namespace {

template <typename T>
void destroyReference(T*& reference) {
  T* object = reference;
  reference = nullptr;
  delete object;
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

void LibraryRuntime::createLongLivedObjects() {
  auto& context = ApplicationContext::instance();
  F_Erro = context.own(new TF_Erro());
  F_Erro->setInconsistencyBranch(ShowOnlineInconsistencies);
  DataModule_Library = new TDataModule_Library();
}

void LibraryRuntime::DBSync(std::uintptr_t handle) {
  ensureLoaded();
  installErrorDialogHook();
  HandOverConnection(*DataModule_Library, reinterpret_cast<PGconn*>(handle));
}

void LibraryRuntime::Ex_F_ProcessarContabilizacao(bool modal) {
  ensureLoaded();
  auto* form = ApplicationContext::instance().own(CreateForm<TF_ProcessarContabilizacao>());
  F_ProcessarContabilizacao = form;
  const QDateTime server = DataHoraServidor();
  const QDateTime local = QDateTime::currentDateTime();
  if (!modal) {
    // Closed, it is freed with its queries and filter; the reference clears itself.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return;
  }
  std::unique_ptr<TF_ProcessarContabilizacao> destroyOnReturn(form);
  if (ServerClockCheck::tooFarApart(server, local)) {
    ShowMessage(MessageKind::Warning,
                QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    return;
  }
  Dialogs::current().showModal(form);
}

void LibraryRuntime::LibExit() {
  if (!loaded_ && !ApplicationContext::existing()) return;
  if (ApplicationContext::existing()) ApplicationContext::existing()->requireGuiThread();
  setExceptionHook({});
  destroyReference(F_Erro);
  destroyReference(DataModule_Library);
  F_ProcessarContabilizacao = nullptr;
  ApplicationContext::release();
  loaded_ = false;
}

void LibraryRuntime::runEventLoop() {
  ensureLoaded();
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
