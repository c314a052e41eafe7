#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvo {

// The small modal window shown while a long statement runs: what runs, the time elapsed, a
// busy bar and "&Cancelar". Cancelling (the button, Esc, the close box) only asks: the
// window says "Cancelando..." and stays until the server has answered; whoever waits for
// the statement closes it with finish().
class StatementProgressDialog : public QDialog {
  Q_OBJECT
public:
  explicit StatementProgressDialog(QWidget* parent = nullptr);

  QLabel* L_Atividade = nullptr;
  QLabel* L_Tempo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* B_Cancelar = nullptr;

  void setActivity(const QString& text);
  // The elapsed time counts from this clock's start (the first statement of the work).
  void setClock(const QElapsedTimer& since);
  bool cancelling() const { return cancelling_; }
  // The statement has ended: the window closes.
  void finish();

  static QString elapsedText(qint64 milliseconds);  // "Tempo decorrido: 00:07"
  static QString cancellingText();

signals:
  void cancelRequested();

public slots:
  void reject() override;  // asks for the cancel; the window stays

protected:
  void showEvent(QShowEvent* event) override;

private:
  void showElapsed();

  QElapsedTimer since_;
  QTimer tick_;
  bool cancelling_ = false;
};

}
