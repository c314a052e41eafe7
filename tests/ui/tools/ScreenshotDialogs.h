#pragma once
#include "Dialogs.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tarvo {
class ApplicationContext;
}

namespace tarvo::tools {

// Opens a connection from the PG* variables and makes it "Data_Base" until the context is
// released. False (with a message on stderr naming the tool) when there is no database.
bool adoptDataBaseFromEnvironment(ApplicationContext& context, const char* tool);

// A dialogs service for screenshots: each modal window whose objectName has an output
// file is shown for real, grabbed into that PNG once it is on screen, and closed with OK.
// Message boxes are answered OK/Yes and remembered.
class ScreenshotDialogs : public Dialogs {
public:
  explicit ScreenshotDialogs(QMap<QString, QString> outputs) : outputs_(std::move(outputs)) {}

  ModalResult message(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok) override;
  ModalResult showModal(QDialog* window) override;
  ModalResult printDialog(QPrinter& printer) override;  // cancelled: screenshots print nothing

  const QStringList& saved() const { return saved_; }
  const QStringList& problems() const { return problems_; }

private:
  void grabInto(QDialog* window, const QString& path);

  QMap<QString, QString> outputs_;
  QStringList saved_;
  QStringList problems_;
};

}  // namespace tarvo::tools
