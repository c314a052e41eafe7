#include "ModalWindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tarvo::test {

ModalWindowDriver::ModalWindowDriver() {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
}

ModalWindowDriver::~ModalWindowDriver() {
  for (const Step& s : steps_)
    ADD_FAILURE() << "expected " << (s.isMessage ? "message" : "window") << " never came: " << s.expected.toStdString();
}

void ModalWindowDriver::expectMessage(const QString& text, const QString& button) {
  steps_.push_back({true, text, button, {}});
}

void ModalWindowDriver::expectMessageStartingWith(const QString& head, const QString& button) {
  steps_.push_back({true, head, button, {}, true});
}

void ModalWindowDriver::expectWindow(const QString& className, std::function<void(QWidget*)> act) {
  steps_.push_back({false, className, {}, std::move(act)});
}

void ModalWindowDriver::start() { timer_.start(); }
void ModalWindowDriver::stop() { timer_.stop(); }

void ModalWindowDriver::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == handling_ || !modal->isVisible()) return;
  handling_ = modal;
  handle(modal);
  handling_ = nullptr;
}

void ModalWindowDriver::handle(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  const QString what = box ? box->text() : QString::fromLatin1(modal->metaObject()->className());
  // The library's class is not linked here: known by name.
  const bool progress = what == QLatin1String("tarvo::StatementProgressDialog");
  if (progress && (steps_.empty() || steps_.front().isMessage || steps_.front().expected != what)) return;
  seen_ << (box ? QStringLiteral("message: ") : QStringLiteral("window: ")) + what;
  if (steps_.empty() || steps_.front().isMessage != (box != nullptr) ||
      (steps_.front().headOnly ? !what.startsWith(steps_.front().expected) : steps_.front().expected != what)) {
    ADD_FAILURE() << "unscripted " << (box ? "message" : "window") << ": " << what.toStdString();
    closeUnscripted(modal);
    return;
  }
  Step step = steps_.front();
  steps_.pop_front();
  if (box) {
    QAbstractButton* target = box->defaultButton();
    for (QAbstractButton* b : box->buttons())
      if (!step.button.isEmpty() && b->text().remove(QLatin1Char('&')) == step.button) target = b;
    if (!target && !box->buttons().isEmpty()) target = box->buttons().first();
    if (target) target->click();
    return;
  }
  step.act(modal);
  if (modal->isVisible()) {
    ADD_FAILURE() << "the scripted action left the window open: " << what.toStdString();
    closeUnscripted(modal);
  }
}

void ModalWindowDriver::closeUnscripted(QWidget* modal) {
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (box->escapeButton())
      box->escapeButton()->click();
    else
      box->reject();
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

}
