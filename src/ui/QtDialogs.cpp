#include "QtDialogs.h"

#include "ApplicationContext.h"
#include "ModalScope.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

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
    case MessageKind::Information: return tr("Informação");
    case MessageKind::Warning: return tr("Aviso");
    case MessageKind::Error: return tr("Erro");
    case MessageKind::Plain: break;
  }
  return QStringLiteral("Tarvo");
}

ModalResult QtDialogs::message(MessageKind kind, const QString& text, MessageButtons buttons) {
  const ModalScope onStack(ModalScope::Kind::Message);
  QMessageBox box(iconFor(kind), titleFor(kind), text);
  ApplicationContext::prepareWindow(&box);
  if (buttons == MessageButtons::YesNo) {
    QPushButton* yes = box.addButton(tr("Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(tr("Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? ModalResult::Yes : ModalResult::No;
  }
  QPushButton* ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return ModalResult::Ok;
}

ModalResult QtDialogs::showModal(QDialog* window) {
  if (!window) return ModalResult::None;
  const ModalScope onStack(ModalScope::Kind::Window);
  ApplicationContext::prepareWindow(window);
  return modalResultFromCode(window->exec());
}

ModalResult QtDialogs::showProgress(QDialog* window) {
  if (!window) return ModalResult::None;
  ApplicationContext::prepareWindow(window);
  return modalResultFromCode(window->exec());
}

QString QtDialogs::defaultPrintFileName(const QPrinter& printer) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  const QString name = printer.docName().isEmpty() ? QStringLiteral("Report") : printer.docName();
  return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                const QString& filter) {
  const ModalScope onStack(ModalScope::Kind::FileDialog);
  return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

ModalResult QtDialogs::printDialog(QPrinter& printer) {
  const ModalScope onStack(ModalScope::Kind::PrintDialog);
  QPrintDialog dialog(&printer);
  ApplicationContext::prepareWindow(&dialog);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  if (printer.outputFileName().isEmpty()) {
    // Qt proposes the working folder; the user's documents folder is where people look.
    // The dialog fills its file box when it shows, so the proposal follows right after.
    const QString proposed = defaultPrintFileName(printer);
    QTimer::singleShot(0, &dialog, [&dialog, proposed] {
      if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) file->setText(proposed);
    });
  }
  return dialog.exec() == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
}

}  // namespace tarvo
