#pragma once
#include "Dialogs.h"

#include <QCoreApplication>

namespace tarvo {

// The production dialogs service: real Qt message boxes with Brazilian Portuguese
// buttons, and QDialog::exec for modal windows. The only user of QMessageBox.
class QtDialogs : public Dialogs {
  Q_DECLARE_TR_FUNCTIONS(QtDialogs)

public:
  ModalResult message(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok) override;
  ModalResult showModal(QDialog* window) override;
  // Modal as any window, under the progress scope its wait already holds: a host that calls in
  // meanwhile is told of the progress window.
  ModalResult showProgress(QDialog* window) override;
  // Offers printing to a PDF file named after the document ("Report.pdf") in the user's
  // documents folder.
  ModalResult printDialog(QPrinter& printer) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                       const QString& filter) override;

  static QString titleFor(MessageKind kind);
  // The file the print dialog proposes when the user prints to a file.
  static QString defaultPrintFileName(const QPrinter& printer);
};

}  // namespace tarvo
