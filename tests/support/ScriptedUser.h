#pragma once
#include "Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QPrinter;

namespace tarvo::test {

// A user who follows a script: installed as the dialogs service for its lifetime, it
// answers each message box and acts inside each modal window in the order the script
// says. Anything the script did not foresee fails the test and gets a safe answer (No,
// Cancel) so that the test never hangs. Steps left over at the end fail the test too.
class ScriptedUser : public Dialogs {
public:
  using MessagePredicate = std::function<bool(MessageKind kind, const QString& text)>;
  using WindowAction = std::function<void(QDialog* window)>;
  // Plays the print dialog: sets up the printer as a user would (file name, page range,
  // copies) and returns Ok to print or Cancel.
  using PrintAction = std::function<ModalResult(QPrinter& printer)>;
  // Plays the save-file dialog: sees its caption and proposed path, returns the path chosen
  // (empty: cancelled).
  using SaveFileAction = std::function<QString(const QString& caption, const QString& proposedPath)>;

  // One thing the code under test showed.
  struct Shown {
    // Progress: a progress window the script did not act in (it asks nothing).
    enum class What { Message, Window, PrintDialog, SaveFileDialog, Progress } what;
    MessageKind kind = MessageKind::Plain;  // messages
    MessageButtons buttons = MessageButtons::Ok;
    QString text;       // the message, or the window's objectName
    QString className;  // windows
    ModalResult result = ModalResult::None;
    bool scripted = false;
  };

  ScriptedUser();
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // Expect a message box of this kind with exactly this text; reply with `reply`.
  ScriptedUser& answer(MessageKind kind, const QString& text, ModalResult reply = ModalResult::Ok);
  // Expect a message box the predicate accepts.
  ScriptedUser& answerIf(const QString& description, MessagePredicate accepts, ModalResult reply);
  // Expect a modal window whose objectName or class is `window`; run `action` inside its
  // event loop. The action must close the window.
  ScriptedUser& actIn(const QString& window, WindowAction action);
  // Expect the print dialog; `action` answers it.
  ScriptedUser& answerPrintDialog(PrintAction action);
  // Expect the save-file dialog; `action` answers it.
  ScriptedUser& answerSaveFile(SaveFileAction action);

  // Fails the test for every step not yet consumed, then forgets them.
  void verify();
  bool finished() const { return steps_.empty(); }

  const std::vector<Shown>& shown() const { return shown_; }
  QStringList messages() const;  // texts of every message box, in order
  QStringList windows() const;   // objectNames (or class names) of every modal window
  int progressWindows() const;   // progress windows that came and went by themselves

  ModalResult message(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok) override;
  ModalResult showModal(QDialog* window) override;
  // A progress window the script acts in (actIn) is a scripted window; any other one is
  // recorded and left to close by itself when its work ends.
  ModalResult showProgress(QDialog* window) override;
  ModalResult printDialog(QPrinter& printer) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                       const QString& filter) override;

  static QString kindName(MessageKind kind);

private:
  struct Step {
    enum class What { Message, Window, PrintDialog, SaveFileDialog } what;
    QString description;
    MessagePredicate accepts;
    ModalResult reply = ModalResult::None;
    QString window;
    WindowAction action;
    PrintAction print;
    SaveFileAction saveFile;
  };

  bool nextStepIs(Step::What what) const;
  static bool windowMatches(const QDialog* window, const QString& expected);
  static ModalResult safeAnswer(MessageButtons buttons);
  static bool replyFits(ModalResult reply, MessageButtons buttons);
  ModalResult runScripted(QDialog* window, const Step& step);
  ModalResult runUnscripted(QDialog* window);

  std::deque<Step> steps_;
  std::vector<Shown> shown_;
  Dialogs* previous_ = nullptr;
};

}  // namespace tarvo::test
