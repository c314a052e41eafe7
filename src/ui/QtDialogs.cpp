#include "QtDialogs.h"

#include "ApplicationContext.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tarvo {

namespace {

QMessageBox::Icon iconFor(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Plain: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QString QtDialogs::titleFor(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QStringLiteral("Informação");
    case MessageKind::Warning: return QStringLiteral("Aviso");
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Plain: break;
  }
  return QStringLiteral("Tarvo");
}

ModalResult QtDialogs::message(MessageKind kind, const QString& text, MessageButtons buttons) {
  QMessageBox box(iconFor(kind), titleFor(kind), text);
  ApplicationContext::prepareWindow(&box);
  if (buttons == MessageButtons::YesNo) {
    QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? ModalResult::Yes : ModalResult::No;
  }
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return ModalResult::Ok;
}

ModalResult QtDialogs::showModal(QDialog* window) {
  if (!window) return ModalResult::None;
  ApplicationContext::prepareWindow(window);
  return modalResultFromCode(window->exec());
}

}  // namespace tarvo
