#pragma once
#include "Dialogs.h"

namespace tarvo {

// The production dialogs service: real Qt message boxes with Brazilian Portuguese
// buttons, and QDialog::exec for modal windows. The only user of QMessageBox.
class QtDialogs : public Dialogs {
public:
  ModalResult message(MessageKind kind, const QString& text,
                      MessageButtons buttons = MessageButtons::Ok) override;
  ModalResult showModal(QDialog* window) override;

  static QString titleFor(MessageKind kind);
};

}  // namespace tarvo
