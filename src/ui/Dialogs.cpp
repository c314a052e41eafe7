#include "Dialogs.h"

#include "QtDialogs.h"

namespace tarvo {

namespace {

Dialogs*& replacement() {
  static Dialogs* dialogs = nullptr;
  return dialogs;
}

}  // namespace

Dialogs& Dialogs::current() {
  if (Dialogs* d = replacement()) return *d;
  static QtDialogs production;
  return production;
}

void Dialogs::install(Dialogs* dialogs) { replacement() = dialogs; }

Dialogs* Dialogs::installed() { return replacement(); }

ModalResult Dialogs::showProgress(QDialog* window) { return showModal(window); }

ModalResult Dialogs::printDialog(QPrinter&) { return ModalResult::Cancel; }

QString Dialogs::saveFileName(QWidget*, const QString&, const QString&, const QString&) { return {}; }

ModalResult modalResultFromCode(int code) {
  switch (code) {
    case 1: return ModalResult::Ok;
    case 0:
    case 2: return ModalResult::Cancel;
    case 6: return ModalResult::Yes;
    case 7: return ModalResult::No;
    default: return ModalResult::None;
  }
}

}  // namespace tarvo
