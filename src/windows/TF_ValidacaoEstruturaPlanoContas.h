#pragma once
#include "TF_Single_Form5.h"
#include "GuiThreadHandOff.h"

#include <functional>

#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QThread;

namespace tarvo {

class ChartStructureValidationWorker;
class TF_ValidacaoEstruturaPlanoContas;

namespace Ui {
// The window's controls, made in one place.
struct TF_ValidacaoEstruturaPlanoContas {
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Lbl_ValidacaoPlanoContas = nullptr;
  QFrame* Panel1 = nullptr;

  void setupUi(tarvo::TF_ValidacaoEstruturaPlanoContas* form);
  // Panel1 is the bottom margin; the label sits on it, both across the whole width.
  void placeBottomControls(const QSize& client);
};
}  // namespace Ui

// Re-validates the structure of one company's chart of accounts, root by root, with a
// progress bar. Whoever asks names the company. Showing the window modally is the whole
// re-validation: it starts a worker thread, tells the user when it has finished and closes
// itself.
//
// Threads. The worker (ChartStructureValidationWorker) lives on its own thread and owns
// nothing of the window; its signals reach the window queued. Each change they bring is
// carried out through a GuiThreadHandOff paced to a frame, in the order the signals came,
// so the bar passes through every root's position and repaints at most once a frame. The
// worker waits only for the user's OK of a root's error message; the captions, the bar, the
// completion message and the closing go without waiting. The GUI thread waits for the
// worker's thread only in the destructor, after asking it to stop; the worker never waits
// for the GUI thread then (a stop request ends its waits).
//
// The connection has one user at a time: while the window is shown the caller waits inside
// the modal showing, and nothing this window runs on the GUI thread touches the database.
// The worker's first statement follows the thread's start; its last one precedes its last
// signal; the window closes only on that signal, so the caller gets the connection back
// only once the worker is done with it.
//
// Closing while the worker runs ("&Sair", Esc, the close box) asks the worker to stop after
// the root in progress (never inside a routine call); the window closes on its last signal.
// The destructor stops the thread in order: stop request, quit, wait, then the worker goes.
class TF_ValidacaoEstruturaPlanoContas : public TF_Single_Form5 {
  Q_OBJECT
public:
  explicit TF_ValidacaoEstruturaPlanoContas(double companyCode, QWidget* parent = nullptr);
  ~TF_ValidacaoEstruturaPlanoContas() override;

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

  void FormShow();

  // The worker's signals, in the order they came, paced to a frame.
  void inFrame(std::function<void()> change);
  void workerStarting();
  void workerRootsFound(int total);
  void workerProgress(int done, int total, const QString& root);
  void workerRootFailed(const QString& message);
  void workerFinished(bool completed);

  void requestStop();
  void takeClosing(bool completed, bool interrupted);
  void stopWorker();

  std::unique_ptr<Ui::TF_ValidacaoEstruturaPlanoContas> ui_;
  const double companyCode_;
  GuiThreadHandOff* frames_ = nullptr;
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<ChartStructureValidationWorker> worker_;
  Run run_ = Run::NotStarted;
  bool stopAsked_ = false;
  bool completed_ = false;
  bool interrupted_ = false;
  int startPauseMs_ = 600;
};

// The structure validation window while it exists.
extern TF_ValidacaoEstruturaPlanoContas* F_ValidacaoEstruturaPlanoContas;

}  // namespace tarvo
