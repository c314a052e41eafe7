#include "ScriptedUser.h"

#include <QDialog>
#include <QPrinter>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tarvo::test {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

QString windowName(const QDialog* window) {
  return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
}

const char* resultName(ModalResult r) {
  switch (r) {
    case ModalResult::None: return "None";
    case ModalResult::Ok: return "Ok";
    case ModalResult::Cancel: return "Cancel";
    case ModalResult::Yes: return "Yes";
    case ModalResult::No: return "No";
  }
  return "?";
}

}  // namespace

ScriptedUser::ScriptedUser() : previous_(Dialogs::installed()) { Dialogs::install(this); }

ScriptedUser::~ScriptedUser() {
  verify();
  Dialogs::install(previous_);
}

ScriptedUser& ScriptedUser::answer(MessageKind kind, const QString& text, ModalResult reply) {
  const QString description = kindName(kind) + QStringLiteral(" message \"") + text + '"';
  return answerIf(
      description, [kind, text](MessageKind k, const QString& t) { return k == kind && t == text; }, reply);
}

ScriptedUser& ScriptedUser::answerIf(const QString& description, MessagePredicate accepts, ModalResult reply) {
  Step step{Step::What::Message, description, std::move(accepts), reply, {}, {}, {}, {}};
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::actIn(const QString& window, WindowAction action) {
  Step step{Step::What::Window,
            QStringLiteral("modal window ") + window,
            {},
            ModalResult::None,
            window,
            std::move(action),
            {},
            {}};
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::answerPrintDialog(PrintAction action) {
  Step step{
      Step::What::PrintDialog, QStringLiteral("print dialog"), {}, ModalResult::None, {}, {}, std::move(action), {}};
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::answerSaveFile(SaveFileAction action) {
  Step step{Step::What::SaveFileDialog, QStringLiteral("save-file dialog"), {}, ModalResult::None, {}, {}, {},
            std::move(action)};
  steps_.push_back(std::move(step));
  return *this;
}

void ScriptedUser::verify() {
  for (const Step& step : steps_) ADD_FAILURE() << "Scripted step never happened: " << str(step.description);
  steps_.clear();
}

QStringList ScriptedUser::messages() const {
  QStringList texts;
  for (const Shown& s : shown_)
    if (s.what == Shown::What::Message) texts << s.text;
  return texts;
}

QStringList ScriptedUser::windows() const {
  QStringList names;
  for (const Shown& s : shown_)
    if (s.what == Shown::What::Window) names << s.text;
  return names;
}

QString ScriptedUser::kindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Plain: return QStringLiteral("plain");
    case MessageKind::Information: return QStringLiteral("information");
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Error: return QStringLiteral("error");
  }
  return QStringLiteral("?");
}

bool ScriptedUser::nextStepIs(Step::What what) const { return !steps_.empty() && steps_.front().what == what; }

ModalResult ScriptedUser::safeAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::YesNo ? ModalResult::No : ModalResult::Ok;
}

bool ScriptedUser::replyFits(ModalResult reply, MessageButtons buttons) {
  if (buttons == MessageButtons::YesNo) return reply == ModalResult::Yes || reply == ModalResult::No;
  return reply == ModalResult::Ok;
}

ModalResult ScriptedUser::message(MessageKind kind, const QString& text, MessageButtons buttons) {
  const size_t index = shown_.size();
  shown_.push_back({Shown::What::Message, kind, buttons, text, {}, ModalResult::None, false});
  ModalResult reply = safeAnswer(buttons);
  if (nextStepIs(Step::What::Message) && steps_.front().accepts(kind, text)) {
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    shown_[index].scripted = true;
    if (replyFits(step.reply, buttons))
      reply = step.reply;
    else
      ADD_FAILURE() << "Scripted reply " << resultName(step.reply) << " is not a button of the message box \""
                    << str(text) << '"';
  } else {
    ADD_FAILURE() << "Unscripted " << str(kindName(kind)) << " message box: \"" << str(text) << "\""
                  << (steps_.empty() ? std::string(" (script finished)")
                                     : " (expected " + str(steps_.front().description) + ")");
  }
  shown_[index].result = reply;
  return reply;
}

bool ScriptedUser::windowMatches(const QDialog* window, const QString& expected) {
  return window->objectName() == expected || QString::fromLatin1(window->metaObject()->className()) == expected ||
         window->inherits(expected.toLatin1().constData());
}

ModalResult ScriptedUser::showModal(QDialog* window) {
  if (!window) return ModalResult::None;
  window->setAttribute(Qt::WA_QuitOnClose, false);
  const size_t index = shown_.size();
  shown_.push_back({Shown::What::Window, MessageKind::Plain, MessageButtons::Ok, windowName(window),
                    QString::fromLatin1(window->metaObject()->className()), ModalResult::None, false});
  ModalResult result;
  if (nextStepIs(Step::What::Window) && windowMatches(window, steps_.front().window)) {
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    shown_[index].scripted = true;
    result = runScripted(window, step);
  } else {
    result = runUnscripted(window);
  }
  shown_[index].result = result;
  return result;
}

ModalResult ScriptedUser::showProgress(QDialog* window) {
  if (!window) return ModalResult::None;
  if (nextStepIs(Step::What::Window) && windowMatches(window, steps_.front().window)) return showModal(window);
  window->setAttribute(Qt::WA_QuitOnClose, false);
  const size_t index = shown_.size();
  shown_.push_back({Shown::What::Progress, MessageKind::Plain, MessageButtons::Ok, windowName(window),
                    QString::fromLatin1(window->metaObject()->className()), ModalResult::None, false});
  const ModalResult result = modalResultFromCode(window->exec());
  shown_[index].result = result;
  return result;
}

int ScriptedUser::progressWindows() const {
  return int(
      std::count_if(shown_.begin(), shown_.end(), [](const Shown& s) { return s.what == Shown::What::Progress; }));
}

ModalResult ScriptedUser::printDialog(QPrinter& printer) {
  const size_t index = shown_.size();
  shown_.push_back({Shown::What::PrintDialog, MessageKind::Plain, MessageButtons::Ok, printer.docName(),
                    QStringLiteral("QPrintDialog"), ModalResult::None, false});
  ModalResult result = ModalResult::Cancel;
  if (nextStepIs(Step::What::PrintDialog)) {
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    shown_[index].scripted = true;
    try {
      result = step.print(printer);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "The scripted print dialog threw: " << e.what();
      result = ModalResult::Cancel;
    }
    if (result != ModalResult::Ok && result != ModalResult::Cancel) {
      ADD_FAILURE() << "The print dialog answers only Ok or Cancel, not " << resultName(result);
      result = ModalResult::Cancel;
    }
  } else {
    ADD_FAILURE() << "Unscripted print dialog for \"" << str(printer.docName()) << '"'
                  << (steps_.empty() ? std::string(" (script finished)")
                                     : " (expected " + str(steps_.front().description) + ")");
  }
  shown_[index].result = result;
  return result;
}

QString ScriptedUser::saveFileName(QWidget*, const QString& caption, const QString& proposedPath, const QString&) {
  const size_t index = shown_.size();
  shown_.push_back({Shown::What::SaveFileDialog, MessageKind::Plain, MessageButtons::Ok, caption,
                    QStringLiteral("QFileDialog"), ModalResult::Cancel, false});
  if (!nextStepIs(Step::What::SaveFileDialog)) {
    ADD_FAILURE() << "Unscripted save-file dialog \"" << str(caption) << '"'
                  << (steps_.empty() ? std::string(" (script finished)")
                                     : " (expected " + str(steps_.front().description) + ")");
    return {};
  }
  const Step step = std::move(steps_.front());
  steps_.pop_front();
  shown_[index].scripted = true;
  const QString chosen = step.saveFile(caption, proposedPath);
  shown_[index].result = chosen.isEmpty() ? ModalResult::Cancel : ModalResult::Ok;
  return chosen;
}

// The action runs inside the window's own event loop, as a user would act: the window has
// been shown (its show handlers ran) and workers can post to the GUI thread meanwhile.
ModalResult ScriptedUser::runScripted(QDialog* window, const Step& step) {
  const std::string name = str(windowName(window));
  QTimer act;
  act.setSingleShot(true);
  // The action may delete the window; only this pointer says so.
  const QPointer<QDialog> alive(window);
  QObject::connect(&act, &QTimer::timeout, window, [&] {
    if (!window->isVisible()) {
      ADD_FAILURE() << "The window " << name << " closed before the scripted action ran";
      return;
    }
    // A user acts in the active window: focus and shortcuts depend on it.
    if (!window->isActiveWindow()) {
      window->activateWindow();
      if (!QTest::qWaitForWindowActive(window, 2000)) ADD_FAILURE() << "The window " << name << " never became active";
    }
    try {
      step.action(window);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "The scripted action inside " << name << " threw: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "The scripted action inside " << name << " threw";
    }
    if (alive && window->isVisible()) {
      ADD_FAILURE() << "The scripted action left the window " << name << " open";
      window->reject();
    }
  });
  act.start(0);
  const int code = window->exec();
  if (act.isActive()) {
    act.stop();
    ADD_FAILURE() << "The window " << name << " closed before the scripted action ran";
  }
  return modalResultFromCode(code);
}

ModalResult ScriptedUser::runUnscripted(QDialog* window) {
  ADD_FAILURE() << "Unscripted modal window: " << str(windowName(window)) << " (" << window->metaObject()->className()
                << ")"
                << (steps_.empty() ? std::string(" (script finished)")
                                   : " (expected " + str(steps_.front().description) + ")");
  QTimer cancel;
  cancel.setSingleShot(true);
  QObject::connect(&cancel, &QTimer::timeout, window, [window] { window->reject(); });
  cancel.start(0);
  return modalResultFromCode(window->exec());
}

}  // namespace tarvo::test
