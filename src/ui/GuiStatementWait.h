#pragma once
#include "StatementWait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <chrono>

class QWidget;

namespace tarvo {

class StatementProgressDialog;

// The window's way of waiting for a long statement: the GUI thread keeps turning its event
// loop (paints, timers) while the server works. A statement still running after a short
// delay shows the progress window modally (through the dialogs service) with "&Cancelar",
// which sends the server a cancel request; until then the user's input waits for the
// statement's end, as it did while statements blocked, and quick steps flash no window.
// One object serves one step of the work (one activity), possibly several statements;
// its progress window dies with it.
class GuiStatementWait : public StatementWait {
public:
  static constexpr std::chrono::milliseconds kShowAfter{400};

  GuiStatementWait(QWidget* parent, QString activity);
  ~GuiStatementWait() override;
  GuiStatementWait(const GuiStatementWait&) = delete;
  GuiStatementWait& operator=(const GuiStatementWait&) = delete;

  void wait(StatementInFlight& statement) override;
  bool cancelRequested() const override { return cancelRequested_; }

private:
  StatementProgressDialog& dialog();

  QPointer<QWidget> parent_;
  QString activity_;
  QElapsedTimer since_;
  QPointer<StatementProgressDialog> dialog_;
  StatementInFlight* current_ = nullptr;
  bool cancelRequested_ = false;
};

}
