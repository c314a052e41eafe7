#pragma once
#include "TF_Single_Form5.h"
#include "GuiThreadHandOff.h"

#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QFrame;
class QLabel;
class QProgressBar;
class QThread;

namespace tarvo {

class Query;

// Re-validates the structure of the chosen company's chart of accounts, root by root, with
// a progress bar. Showing the window modally is the whole re-validation: it starts a worker
// thread, tells the user when it has finished and closes itself.
//
// Threads. The worker runs every statement of the re-validation; each change to the window
// is handed to the GUI thread through a GuiThreadHandOff and carried out there in the order
// handed. The worker waits for the label changes, the bar's range, the company read and a
// root's error message; the bar's position after a root (carried out before the next waited
// change), the completion message and the closing go without waiting. The GUI thread never
// waits for the worker.
//
// The connection has one user at a time: while the window is shown the caller waits inside
// the modal showing, and nothing this window runs on the GUI thread touches the database
// (the company is read from the posting window's list, not from the server). The worker's
// first statement follows the thread's start; its last one precedes the closing it hands
// over; the window cannot close before that hand-over, so the caller gets the connection
// back only once the worker is done with it.
//
// Closing while the worker runs ("&Sair", Esc, the close box) asks the worker to stop after
// the root in progress (never inside a routine call); the window closes when the worker
// hands the closing over. Deleting the window after the modal showing returned is safe:
// the worker touches nothing of it after that hand-over.
class TF_ValidacaoEstruturaPlanoContas : public TF_Single_Form5 {
  Q_OBJECT
public:
  explicit TF_ValidacaoEstruturaPlanoContas(QWidget* parent = nullptr);
  ~TF_ValidacaoEstruturaPlanoContas() override;

  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Lbl_ValidacaoPlanoContas = nullptr;
  QFrame* Panel1 = nullptr;
  std::unique_ptr<Query> Q_PlanoContaEstruturaInvalida;

  static constexpr int kClientWidth = 674;
  static constexpr int kClientHeight = 207;

  // Starts the worker and returns at once; runs once per window.
  void ExecutarProcesso();

  // After the showing: every root was processed (the completion message was shown), or
  // the user stopped the run between two roots.
  bool completed() const { return completed_; }
  bool interrupted() const { return interrupted_; }

  // The fixed pause before the root query; benchmarks leave it out.
  void setStartPauseMs(int milliseconds) { startPauseMs_ = milliseconds; }

  void done(int result) override;

protected:
  void B_SairClick() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  enum class Run { NotStarted, Running, HandedOver };

  void buildControls();
  void placeBottomControls();
  void FormShow();
  void Q_PlanoContaEstruturaInvalidaBeforeOpen();

  // On the worker thread.
  void runWorker(const GuiThreadHandOff::Sender& gui);
  bool IniciarProcesso();
  void LimparInconsistencias();
  bool ValidarEstruturas();
  void AtualizarEstruturaRaiz(const QString& classificacaoRaiz, double codigoEmpresa);
  void AtualizarProgresso(int position);
  bool pauseUnlessStopped(int milliseconds);
  bool stopRequested() const { return stopRequested_.load(); }
  // Runs a change to the window on the GUI thread and waits for it; false once the window
  // no longer takes changes.
  bool onGuiThread(std::function<void()> change);

  // On the GUI thread.
  void requestStop();
  void takeClosing(bool completed, bool interrupted);

  GuiThreadHandOff* handOff_ = nullptr;
  const GuiThreadHandOff::Sender* gui_ = nullptr;  // the worker's own, while it runs
  QPointer<QThread> worker_;
  Run run_ = Run::NotStarted;
  bool completed_ = false;
  bool interrupted_ = false;
  int startPauseMs_ = 600;

  std::atomic<bool> stopRequested_{false};
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
};

// The structure validation window while it exists.
extern TF_ValidacaoEstruturaPlanoContas* F_ValidacaoEstruturaPlanoContas;

}  // namespace tarvo
