#pragma once
#include <QString>

class QDialog;
class QPrinter;
class QWidget;

namespace tarvo {

enum class MessageKind { Plain, Information, Warning, Error };
enum class MessageButtons { Ok, YesNo };
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Every message box and modal showing of the library goes through here, so that tests can
// install a scripted user. Production shows real Qt dialogs with Brazilian Portuguese
// buttons.
class Dialogs {
public:
  virtual ~Dialogs() = default;
  virtual ModalResult message(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok) = 0;
  // Shows a window modally and returns when it closes.
  virtual ModalResult showModal(QDialog* window) = 0;
  // Shows a progress window modally; it closes itself when its work ends. It asks nothing,
  // so a scripted user lets it pass unless the script acts in it. By default a modal showing.
  virtual ModalResult showProgress(QDialog* window);
  // The system print dialog over a set-up printer (printer, copies, page range, print to
  // a PDF file). Ok: the printer holds the user's choices; Cancel: print nothing.
  // A service that cannot print answers Cancel.
  virtual ModalResult printDialog(QPrinter& printer);
  // The system's save-file dialog: the path chosen, or empty when cancelled. A service that
  // shows nothing answers "cancelled".
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                               const QString& filter);

  static Dialogs& current();
  // Installs a replacement (tests); nullptr restores the production service.
  static void install(Dialogs* dialogs);
  // The installed replacement, or nullptr while the production service is in use.
  static Dialogs* installed();
};

// Maps the result code a QDialog ended with (done(n)) to a modal result: 1 is OK,
// 0 (reject, close box) and 2 are Cancel.
ModalResult modalResultFromCode(int code);

// Shorthands.
inline ModalResult ShowMessage(MessageKind k, const QString& t, MessageButtons b = MessageButtons::Ok) {
  return Dialogs::current().message(k, t, b);
}

}
