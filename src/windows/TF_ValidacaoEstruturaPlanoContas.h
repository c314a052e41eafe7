#pragma once
#include "TF_Single_Form5.h"
#include "GuiThreadHandOff.h"

#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QFrame;
class QLabel;
class QProgressBar;
class QThread;

namespace tarvo {

// Re-validates the structure of one company's chart of accounts, root by root, with a
// progress bar. Whoever asks names the company. Showing the window modally is the whole
// re-validation: it starts a worker thread, tells the user when it has finished and closes
// itself.
//
// Threads. The worker drives the ChartStructureRevalidation the batch command uses; each
// change to the window is handed to the GUI thread through a GuiThreadHandOff paced to a
// frame and carried out there in the order handed, so the bar passes through every root's
// position and repaints at most once a frame. The worker waits only for the user's OK of a
// root's error message; the captions, the bar, the completion message and the closing go
// without waiting. The GUI thread never waits for the worker.
//
// The connection has one user at a time: while the window is shown the caller waits inside
// the modal showing, and nothing this window runs on the GUI thread touches the database.
// The worker's first statement follows the thread's start; its last one precedes the
// closing it hands over; the window cannot close before that hand-over, so the caller gets
// the connection back only once the worker is done with it.
//
// Closing while the worker runs ("&Sair", Esc, the close box) asks the worker to stop after
// the root in progress (never inside a routine call); the window closes when the worker
// hands the closing over. Deleting the window after the modal showing returned is safe:
// the worker touches nothing of it after that hand-over.
class TF_ValidacaoEstruturaPlanoContas : public TF_Single_Form5 {
  Q_OBJECT
public:
  explicit TF_ValidacaoEstruturaPlanoContas(double companyCode, QWidget* parent = nullptr);
  ~TF_ValidacaoEstruturaPlanoContas() override;

  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Lbl_ValidacaoPlanoContas = nullptr;
  QFrame* Panel1 = nullptr;

  static constexpr int kClientWidth = 674;
  static constexpr int kClientHeight = 207;

  double companyCode() const { return companyCode_; }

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

  // On the worker thread.
  void runWorker(const GuiThreadHandOff::Sender& gui);
  bool IniciarProcesso();
  bool ValidarEstruturas();
  bool pauseUnlessStopped(int milliseconds);
  bool stopRequested() const { return stopRequested_.load(); }
  // Hands a change to the window over to the GUI thread; WindowGone once the window no
  // longer takes changes.
  void toWindow(std::function<void()> change);

  // On the GUI thread.
  void requestStop();
  void takeClosing(bool completed, bool interrupted);

  const double companyCode_;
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
