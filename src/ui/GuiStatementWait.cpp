#include "GuiStatementWait.h"

#include "Dialogs.h"
#include "ModalScope.h"
#include "StatementProgressDialog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace tarvo {

GuiStatementWait::GuiStatementWait(QWidget* parent, QString activity)
    : parent_(parent), activity_(std::move(activity)) {
  since_.start();
}

GuiStatementWait::~GuiStatementWait() { delete dialog_.data(); }

StatementProgressDialog& GuiStatementWait::dialog() {
  if (!dialog_) {
    dialog_ = new StatementProgressDialog(parent_);
    dialog_->setActivity(activity_);
    dialog_->setClock(since_);
    QObject::connect(dialog_, &StatementProgressDialog::cancelRequested, dialog_, [this] {
      cancelRequested_ = true;
      if (current_) current_->cancel();
    });
  }
  return *dialog_;
}

void GuiStatementWait::wait(StatementInFlight& statement) {
  if (statement.poll()) return;
  const ModalScope onStack(ModalScope::Kind::Progress);
  current_ = &statement;
  bool done = false;
  QEventLoop loop;
  QSocketNotifier readable(qintptr(statement.socket()), QSocketNotifier::Read);
  QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
    if (done || !statement.poll()) return;
    done = true;
    loop.quit();
    if (dialog_ && dialog_->isVisible()) dialog_->finish();
  });
  // Before the window shows: paints and timers go on, input waits.
  QTimer showAfter;
  showAfter.setSingleShot(true);
  QObject::connect(&showAfter, &QTimer::timeout, &loop, &QEventLoop::quit);
  showAfter.start(kShowAfter);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!done) {
    StatementProgressDialog& window = dialog();
    // The wait cursor stays, as one the user may still click with.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    Dialogs::current().showProgress(&window);
    QGuiApplication::restoreOverrideCursor();
    // Closed before its statement ended (not by us): wait on without it.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  current_ = nullptr;
}

}
