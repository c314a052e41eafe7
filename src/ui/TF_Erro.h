#pragma once
#include "LongLived.h"
#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace tarvo {

class TF_Erro;

namespace Ui {
// The error dialog's controls, made in one place.
struct TF_Erro {
  QLabel* Image1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QLabel* Image2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Copiarinformaestcnicas1 = nullptr;
  QAction* Fechar1 = nullptr;

  void setupUi(tarvo::TF_Erro* form);
};
}  // namespace Ui

// The library's error dialog: every failure that escapes a handler ends here, as the
// message the database derives from the failure's text, with the raw text kept as
// technical information that the user can copy.
class TF_Erro : public QDialog {
  Q_OBJECT
public:
  explicit TF_Erro(QWidget* parent = nullptr);

  ~TF_Erro() override;

  QString sMensagemTecnica;

  // The exception hook. A message carrying the posting marker goes to the inconsistency
  // branch once one is installed; everything else is shown here.
  void Translate(const std::exception& failure);
  void SpeedButton1Click();
  void Copiarinformaestcnicas1Click();

  // The memo's text with CR LF line breaks, as the clipboard report holds it.
  QString memoText() const { return memoText_; }
  // The report that "Copiar informações técnicas" puts on the clipboard.
  QString technicalReport() const;

  // The inconsistency branch belongs to the posting layer, which installs it at load.
  using InconsistencyBranch = std::function<void(const QString& message)>;
  void setInconsistencyBranch(InconsistencyBranch branch) { inconsistencyBranch_ = std::move(branch); }
  bool hasInconsistencyBranch() const { return static_cast<bool>(inconsistencyBranch_); }

  static QString marker() { return QStringLiteral("CTB_ONLINE"); }
  static QString normaliseLineBreaks(const QString& text);  // any of CR, LF, CR LF -> CR LF

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void connectControls();
  void drawArt();
  void retranslate();
  void showError(const QString& message);
  static QString lookupFailedMessage(const std::exception& lookupFailure);
  void setMemoText(const QString& text);

  std::unique_ptr<Ui::TF_Erro> ui_;
  QString memoText_;
  InconsistencyBranch inconsistencyBranch_;
};

// Library-wide reference, from load to LibExit.
extern LongLived<TF_Erro> F_Erro;

// Makes F_Erro->Translate the handler of every failure that escapes a handler (DBSync).
void installErrorDialogHook();

}  // namespace tarvo
