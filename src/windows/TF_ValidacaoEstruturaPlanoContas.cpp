#include "TF_ValidacaoEstruturaPlanoContas.h"
#include "WindowStyle.h"

#include "ChartStructureRevalidation.h"
#include "Database.h"
#include "Dialogs.h"
#include "HandlerGuard.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QThread>
#include <chrono>

namespace tarvo {

TF_ValidacaoEstruturaPlanoContas* F_ValidacaoEstruturaPlanoContas = nullptr;

namespace {

constexpr int kPanelHeight = 60;
constexpr int kLabelHeight = 16;
constexpr int kLabelFontPixels = 15;
const QRect kProgressBarGeometry(104, 93, 481, 22);
// The label and the bar repaint at most once per frame, however fast the roots go.
constexpr std::chrono::milliseconds kFrame{16};

QString initialCaption() {
  return TF_ValidacaoEstruturaPlanoContas::tr("Estrutura do Plano de Contas em Validação");
}
QString startingCaption() {
  return TF_ValidacaoEstruturaPlanoContas::tr("Iniciando o Processo de Validação da Estrutura do Plano de Contas");
}
QString stoppingCaption() {
  return TF_ValidacaoEstruturaPlanoContas::tr("Interrompendo a Validação da Estrutura do Plano de Contas...");
}

// QProgressBar repaints at once when its value moves it visibly; with updates held off
// during the change it asks for a repaint instead, which the frame's other changes share.
template <typename F>
void changeBar(QProgressBar* bar, F&& change) {
  bar->setUpdatesEnabled(false);
  change();
  bar->setUpdatesEnabled(true);
}

// The worker stops because the window takes no more changes (it is being destroyed).
struct WindowGone {};

// Changes handed to the GUI thread run between two events of its loop. A failure there must
// not reach the error dialog: its message lookup would use the connection the worker holds.
template <typename F>
void quietly(F&& change) noexcept {
  try {
    change();
  } catch (...) {
  }
}

}  // namespace

TF_ValidacaoEstruturaPlanoContas::TF_ValidacaoEstruturaPlanoContas(double companyCode, QWidget* parent)
    : TF_Single_Form5(parent), companyCode_(companyCode) {
  setObjectName(QStringLiteral("F_ValidacaoEstruturaPlanoContas"));
  setWindowTitle(tr("Validação da Estrutura do Plano de Contas"));
  resize(kClientWidth, kClientHeight);
  handOff_ = new GuiThreadHandOff(this);
  handOff_->setPace(kFrame);
  buildControls();
  F_ValidacaoEstruturaPlanoContas = this;
}

TF_ValidacaoEstruturaPlanoContas::~TF_ValidacaoEstruturaPlanoContas() {
  // From here on the worker can hand us nothing and waits for nothing of ours.
  handOff_->shutDown();
  if (run_ == Run::Running && worker_) {
    // Destroyed before the worker handed over (its caller did not wait for the closing):
    // it stops after the routine call in progress. Waiting for it is safe now that it
    // cannot post to this thread any more, and needed, as it still uses our members.
    {
      std::lock_guard lock(stopMutex_);
      stopRequested_ = true;
    }
    stopSignal_.notify_all();
    worker_->wait();
    delete worker_.data();
  }
  if (F_ValidacaoEstruturaPlanoContas == this)
    F_ValidacaoEstruturaPlanoContas = nullptr;
}

void TF_ValidacaoEstruturaPlanoContas::buildControls() {
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(kProgressBarGeometry);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  Lbl_ValidacaoPlanoContas = new QLabel(initialCaption(), this);
  Lbl_ValidacaoPlanoContas->setObjectName(QStringLiteral("Lbl_ValidacaoPlanoContas"));
  Lbl_ValidacaoPlanoContas->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(kLabelFontPixels);
  font.setBold(true);
  Lbl_ValidacaoPlanoContas->setFont(font);
  WindowStyle::setColour(Lbl_ValidacaoPlanoContas, QPalette::WindowText, WindowStyle::navy());

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::NoFrame);

  placeBottomControls();
}

// Panel1 is the bottom margin; the label sits on it, both across the whole width.
void TF_ValidacaoEstruturaPlanoContas::placeBottomControls() {
  const int w = width();
  const int h = height();
  Panel1->setGeometry(0, h - kPanelHeight, w, kPanelHeight);
  Lbl_ValidacaoPlanoContas->setGeometry(0, h - kPanelHeight - kLabelHeight, w, kLabelHeight);
}

void TF_ValidacaoEstruturaPlanoContas::resizeEvent(QResizeEvent* event) {
  TF_Single_Form5::resizeEvent(event);
  guarded([this] { placeBottomControls(); });
}

void TF_ValidacaoEstruturaPlanoContas::showEvent(QShowEvent* event) {
  TF_Single_Form5::showEvent(event);
  if (!event->spontaneous())
    guarded([this] { FormShow(); });
}

void TF_ValidacaoEstruturaPlanoContas::FormShow() {
  ExecutarProcesso();
}

void TF_ValidacaoEstruturaPlanoContas::ExecutarProcesso() {
  if (run_ != Run::NotStarted)
    return;
  run_ = Run::Running;
  setCursor(Qt::WaitCursor);
  // The thread keeps its own handle on the hand-off, so its last post outlives the window.
  const GuiThreadHandOff::Sender gui = handOff_->sender();
  QThread* thread = QThread::create([this, gui] { runWorker(gui); });
  thread->setObjectName(QStringLiteral("ValidacaoEstruturaPlanoContas"));
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  worker_ = thread;
  thread->start();
}

void TF_ValidacaoEstruturaPlanoContas::B_SairClick() {
  TF_Single_Form5::B_SairClick();
  close();  // once more, as the window always did: still a single close
}

void TF_ValidacaoEstruturaPlanoContas::done(int result) {
  if (run_ == Run::Running) {
    requestStop();  // the window closes when the worker hands the closing over
    return;
  }
  TF_Single_Form5::done(result);
}

void TF_ValidacaoEstruturaPlanoContas::requestStop() {
  {
    std::lock_guard lock(stopMutex_);
    if (stopRequested_)
      return;
    stopRequested_ = true;
  }
  stopSignal_.notify_all();
  Lbl_ValidacaoPlanoContas->setText(stoppingCaption());
}

void TF_ValidacaoEstruturaPlanoContas::takeClosing(bool completed, bool interrupted) {
  run_ = Run::HandedOver;
  completed_ = completed;
  interrupted_ = interrupted;
  unsetCursor();
  close();
}

// ---- On the worker thread ---------------------------------------------------------------

void TF_ValidacaoEstruturaPlanoContas::runWorker(const GuiThreadHandOff::Sender& gui) {
  gui_ = &gui;
  bool completed = false;
  try {
    completed = IniciarProcesso() && ValidarEstruturas();
  } catch (...) {
    // The root query could not be opened or read, the connection was lost, or the window
    // is going away: the run ends here without a word. Nothing of it reaches the error
    // dialog.
  }
  const bool interrupted = !completed && stopRequested();
  if (completed)
    gui.post([] { quietly([] { ShowMessage(MessageKind::Information, ChartStructureRevalidation::completedMessage()); }); });
  // The last act: after this post the worker touches nothing of the window.
  gui.post([this, completed, interrupted] {
    quietly([&] { takeClosing(completed, interrupted); });
  });
}

void TF_ValidacaoEstruturaPlanoContas::toWindow(std::function<void()> change) {
  if (!gui_->post([change = std::move(change)] { quietly(change); }))
    throw WindowGone{};
}

bool TF_ValidacaoEstruturaPlanoContas::IniciarProcesso() {
  auto showCaption = [this](const QString& caption) {
    toWindow([this, caption] {
      Lbl_ValidacaoPlanoContas->setText(stopRequested() ? stoppingCaption() : caption);
    });
  };
  showCaption(QString());
  showCaption(startingCaption());
  return pauseUnlessStopped(startPauseMs_);
}

bool TF_ValidacaoEstruturaPlanoContas::pauseUnlessStopped(int milliseconds) {
  std::unique_lock lock(stopMutex_);
  return !stopSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return stopRequested_.load(); });
}

bool TF_ValidacaoEstruturaPlanoContas::ValidarEstruturas() {
  Database* database = Database::byName(QStringLiteral("Data_Base"));
  if (!database)
    return false;
  using Root = ChartStructureRevalidation::Root;
  ChartStructureRevalidation::Observer observer;
  observer.rootsFound = [this](int total) {
    toWindow([this, total] {
      changeBar(ProgressBar1, [&] {
        ProgressBar1->setMinimum(0);
        ProgressBar1->setValue(0);
        ProgressBar1->setMaximum(total);
      });
    });
  };
  observer.stopRequested = [this] { return stopRequested(); };
  observer.rootFailed = [this](const Root&, const QString& message) {
    // The user dismisses it before the next root.
    if (!gui_->call([&message] { quietly([&] { ShowMessage(MessageKind::Plain, message); }); }))
      throw WindowGone{};
  };
  observer.rootDone = [this](int done, int, const Root&) {
    toWindow([this, done] { changeBar(ProgressBar1, [&] { ProgressBar1->setValue(done); }); });
  };
  return !ChartStructureRevalidation(*database).run(companyCode_, observer).stopped;
}

}  // namespace tarvo
