#include "TF_ValidacaoEstruturaPlanoContas.h"
#include "WindowStyle.h"

#include "ChartStructureRevalidation.h"
#include "ChartStructureValidationWorker.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "UserLocale.h"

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

QString initialCaption() { return TF_ValidacaoEstruturaPlanoContas::tr("Estrutura do Plano de Contas em Validação"); }
QString startingCaption() {
  return TF_ValidacaoEstruturaPlanoContas::tr("Iniciando o Processo de Validação da Estrutura do Plano de Contas");
}
// What the run has done so far, after each root.
QString progressCaption(int done, int total, const QString& root) {
  return TF_ValidacaoEstruturaPlanoContas::tr("Raiz %1 validada: %2 de %3 contas...")
      .arg(root, UserLocale::count(done), UserLocale::count(total));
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

// Changes run between two events of the GUI thread's loop. A failure there must not reach
// the error dialog: its message lookup would use the connection the worker holds.
template <typename F>
void quietly(F&& change) noexcept {
  try {
    change();
  } catch (...) {
  }
}

}  // namespace

void Ui::TF_ValidacaoEstruturaPlanoContas::setupUi(tarvo::TF_ValidacaoEstruturaPlanoContas* form) {
  ProgressBar1 = new QProgressBar(form);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(kProgressBarGeometry);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  Lbl_ValidacaoPlanoContas = new QLabel(initialCaption(), form);
  Lbl_ValidacaoPlanoContas->setObjectName(QStringLiteral("Lbl_ValidacaoPlanoContas"));
  Lbl_ValidacaoPlanoContas->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(kLabelFontPixels);
  font.setBold(true);
  Lbl_ValidacaoPlanoContas->setFont(font);
  WindowStyle::setColour(Lbl_ValidacaoPlanoContas, QPalette::WindowText, WindowStyle::navy());

  Panel1 = new QFrame(form);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::NoFrame);

  placeBottomControls(form->size());
}

void Ui::TF_ValidacaoEstruturaPlanoContas::placeBottomControls(const QSize& client) {
  const int w = client.width();
  const int h = client.height();
  Panel1->setGeometry(0, h - kPanelHeight, w, kPanelHeight);
  Lbl_ValidacaoPlanoContas->setGeometry(0, h - kPanelHeight - kLabelHeight, w, kLabelHeight);
}

TF_ValidacaoEstruturaPlanoContas::TF_ValidacaoEstruturaPlanoContas(double companyCode, QWidget* parent)
    : TF_Single_Form5(parent),
      ui_(std::make_unique<Ui::TF_ValidacaoEstruturaPlanoContas>()),
      companyCode_(companyCode) {
  setObjectName(QStringLiteral("F_ValidacaoEstruturaPlanoContas"));
  setWindowTitle(tr("Validação da Estrutura do Plano de Contas"));
  resize(kClientWidth, kClientHeight);
  frames_ = new GuiThreadHandOff(this);
  frames_->setPace(kFrame);
  ui_->setupUi(this);
  F_ValidacaoEstruturaPlanoContas = this;
}

TF_ValidacaoEstruturaPlanoContas::~TF_ValidacaoEstruturaPlanoContas() {
  // From here on no change of the worker's reaches the window.
  frames_->shutDown();
  stopWorker();
  if (F_ValidacaoEstruturaPlanoContas == this) F_ValidacaoEstruturaPlanoContas = nullptr;
}

// Destroyed before the worker's last signal (its caller did not wait for the closing), the
// worker stops after the routine call in progress. Waiting for its thread is safe: the worker
// never waits for this thread, and a stop request ends its own waits.
void TF_ValidacaoEstruturaPlanoContas::stopWorker() {
  if (!thread_) return;
  worker_->requestStop();
  thread_->quit();
  thread_->wait();
  worker_.reset();  // its thread has ended
  thread_.reset();
}

void TF_ValidacaoEstruturaPlanoContas::resizeEvent(QResizeEvent* event) {
  TF_Single_Form5::resizeEvent(event);
  guarded([this] { ui_->placeBottomControls(size()); });
}

void TF_ValidacaoEstruturaPlanoContas::showEvent(QShowEvent* event) {
  TF_Single_Form5::showEvent(event);
  if (!event->spontaneous()) guarded([this] { FormShow(); });
}

void TF_ValidacaoEstruturaPlanoContas::FormShow() { ExecutarProcesso(); }

void TF_ValidacaoEstruturaPlanoContas::ExecutarProcesso() {
  if (run_ != Run::NotStarted) return;
  run_ = Run::Running;
  setCursor(Qt::WaitCursor);
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName(QStringLiteral("ValidacaoEstruturaPlanoContas"));
  worker_ = std::make_unique<ChartStructureValidationWorker>(companyCode_, startPauseMs_);
  worker_->moveToThread(thread_.get());
  ChartStructureValidationWorker* worker = worker_.get();
  connect(thread_.get(), &QThread::started, worker, &ChartStructureValidationWorker::run);
  connect(
      worker, &ChartStructureValidationWorker::starting, this, [this] { workerStarting(); }, Qt::QueuedConnection);
  connect(
      worker, &ChartStructureValidationWorker::rootsFound, this, [this](int total) { workerRootsFound(total); },
      Qt::QueuedConnection);
  connect(
      worker, &ChartStructureValidationWorker::progress, this,
      [this](int done, int total, const QString& root) { workerProgress(done, total, root); }, Qt::QueuedConnection);
  connect(
      worker, &ChartStructureValidationWorker::rootFailed, this,
      [this](const QString& message) { workerRootFailed(message); }, Qt::QueuedConnection);
  connect(
      worker, &ChartStructureValidationWorker::finished, this, [this](bool completed) { workerFinished(completed); },
      Qt::QueuedConnection);
  // The run ends here without a word: nothing of it reaches the error dialog.
  connect(
      worker, &ChartStructureValidationWorker::failed, this, [this](const QString&) { workerFinished(false); },
      Qt::QueuedConnection);
  thread_->start();
}

void TF_ValidacaoEstruturaPlanoContas::B_SairClick() {
  TF_Single_Form5::B_SairClick();
  close();  // once more, as the window always did: still a single close
}

void TF_ValidacaoEstruturaPlanoContas::done(int result) {
  if (run_ == Run::Running) {
    requestStop();  // the window closes on the worker's last signal
    return;
  }
  TF_Single_Form5::done(result);
}

void TF_ValidacaoEstruturaPlanoContas::requestStop() {
  if (stopAsked_) return;
  stopAsked_ = true;
  worker_->requestStop();
  ui_->Lbl_ValidacaoPlanoContas->setText(stoppingCaption());
}

void TF_ValidacaoEstruturaPlanoContas::takeClosing(bool completed, bool interrupted) {
  run_ = Run::HandedOver;
  completed_ = completed;
  interrupted_ = interrupted;
  thread_->quit();  // the worker has sent its last signal
  unsetCursor();
  close();
}

// ---- The worker's signals, on the GUI thread ----------------------------------------------

void TF_ValidacaoEstruturaPlanoContas::inFrame(std::function<void()> change) {
  frames_->sender().post([change = std::move(change)] { quietly(change); });
}

void TF_ValidacaoEstruturaPlanoContas::workerStarting() {
  for (const QString& caption : {QString(), startingCaption()})
    inFrame([this, caption] { ui_->Lbl_ValidacaoPlanoContas->setText(stopAsked_ ? stoppingCaption() : caption); });
}

void TF_ValidacaoEstruturaPlanoContas::workerRootsFound(int total) {
  inFrame([this, total] {
    QProgressBar* bar = ui_->ProgressBar1;
    changeBar(bar, [&] {
      bar->setMinimum(0);
      bar->setValue(0);
      bar->setMaximum(total);
    });
  });
}

void TF_ValidacaoEstruturaPlanoContas::workerProgress(int done, int total, const QString& root) {
  inFrame([this, done, total, root] {
    // The label first: whoever watches the bar reads the caption of the same root.
    if (!stopAsked_) ui_->Lbl_ValidacaoPlanoContas->setText(progressCaption(done, total, root));
    changeBar(ui_->ProgressBar1, [&] { ui_->ProgressBar1->setValue(done); });
  });
}

void TF_ValidacaoEstruturaPlanoContas::workerRootFailed(const QString& message) {
  // The worker waits until the user dismissed it.
  inFrame([this, message] {
    quietly([&] { ShowMessage(MessageKind::Plain, message); });
    worker_->acknowledge();
  });
}

void TF_ValidacaoEstruturaPlanoContas::workerFinished(bool completed) {
  const bool interrupted = !completed && worker_->stopRequested();
  if (completed) inFrame([] { ShowMessage(MessageKind::Information, ChartStructureRevalidation::completedMessage()); });
  inFrame([this, completed, interrupted] { takeClosing(completed, interrupted); });
}

}  // namespace tarvo
