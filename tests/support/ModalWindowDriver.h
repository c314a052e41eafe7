#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

namespace tarvo::test {

// Drives real modal windows from outside, as a user would, for code whose dialogs
// service we cannot replace (the library loaded with dlopen). Polls for the active modal
// window; each one must match the next scripted step, else the test fails and the window
// is closed, so nothing hangs. A progress window (it asks nothing and closes by itself) is
// left alone unless it is the next step. Needs a QApplication to exist before start().
class ModalWindowDriver : public QObject {
public:
  ModalWindowDriver();
  ~ModalWindowDriver() override;  // unconsumed steps fail the test

  // A message box with exactly this text; answered with the button whose text is given
  // ("OK", "Sim", "Não"; empty: the default button).
  void expectMessage(const QString& text, const QString& button = QString());
  // A message box whose text begins with this (for texts that end with the server's words).
  void expectMessageStartingWith(const QString& head, const QString& button = QString());
  // A window of that class (metaObject()->className()); act must close it.
  void expectWindow(const QString& className, std::function<void(QWidget*)> act);

  void start();
  void stop();
  const QStringList& seen() const { return seen_; }  // "message: text" / "window: class"

private:
  struct Step {
    bool isMessage = false;
    QString expected;
    QString button;
    std::function<void(QWidget*)> act;
    bool headOnly = false;
  };
  void poll();
  void handle(QWidget* modal);
  void closeUnscripted(QWidget* modal);

  std::deque<Step> steps_;
  QStringList seen_;
  QTimer timer_;
  QWidget* handling_ = nullptr;
};

}
