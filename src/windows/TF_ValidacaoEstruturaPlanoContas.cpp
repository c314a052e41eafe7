#include "TF_ValidacaoEstruturaPlanoContas.h"
#include "WindowStyle.h"

#include "ChartStructureRevalidation.h"
#include "DataLayerError.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "SelectionError.h"
#include "TF_ProcessarContabilizacao.h"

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

const QString kInitialCaption = QStringLiteral("Estrutura do Plano de Contas em Validação");
const QString kStartingCaption =
    QStringLiteral("Iniciando o Processo de Validação da Estrutura do Plano de Contas");
const QString kStoppingCaption =
    QStringLiteral("Interrompendo a Validação da Estrutura do Plano de Contas...");
const QString kRootFailed = ChartStructureRevalidation::rootFailedPrefix();
const QString kCompleted = ChartStructureRevalidation::completedMessage();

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

TF_ValidacaoEstruturaPlanoContas::TF_ValidacaoEstruturaPlanoContas(QWidget* parent)
    : TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_ValidacaoEstruturaPlanoContas"));
  setWindowTitle(QStringLiteral("Validação da Estrutura do Plano de Contas"));
  resize(kClientWidth, kClientHeight);
  handOff_ = new GuiThreadHandOff(this);
  buildControls();
  Q_PlanoContaEstruturaInvalida = std::make_unique<Query>(QStringLiteral("Data_Base"));
  Q_PlanoContaEstruturaInvalida->setSql(ChartStructureRevalidation::rootQuery());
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

  Lbl_ValidacaoPlanoContas = new QLabel(kInitialCaption, this);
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
  Lbl_ValidacaoPlanoContas->setText(kStoppingCaption);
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
    if (IniciarProcesso()) {
      LimparInconsistencias();
      completed = ValidarEstruturas();
    }
  } catch (...) {
    // The root query could not be opened or read, or the window is going away: the run
    // ends here without a word. Nothing of it reaches the error dialog.
  }
  const bool interrupted = !completed && stopRequested();
  if (completed)
    gui.post([] { quietly([] { ShowMessage(MessageKind::Information, kCompleted); }); });
  // The last act: after this post the worker touches nothing of the window.
  gui.post([this, completed, interrupted] {
    quietly([&] { takeClosing(completed, interrupted); });
  });
}

bool TF_ValidacaoEstruturaPlanoContas::onGuiThread(std::function<void()> change) {
  return gui_->call([&change] { quietly(change); });
}

bool TF_ValidacaoEstruturaPlanoContas::IniciarProcesso() {
  auto showCaption = [this](const QString& caption) {
    return onGuiThread([this, caption] {
      Lbl_ValidacaoPlanoContas->setText(stopRequested() ? kStoppingCaption : caption);
      Lbl_ValidacaoPlanoContas->repaint();
    });
  };
  if (!showCaption(QString()) || !showCaption(kStartingCaption))
    return false;
  if (!pauseUnlessStopped(startPauseMs_))
    return false;
  Q_PlanoContaEstruturaInvalida->close();
  Q_PlanoContaEstruturaInvalidaBeforeOpen();
  Q_PlanoContaEstruturaInvalida->open();
  return true;
}

bool TF_ValidacaoEstruturaPlanoContas::pauseUnlessStopped(int milliseconds) {
  std::unique_lock lock(stopMutex_);
  return !stopSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return stopRequested_.load(); });
}

// The company of the posting window's current company row. The list belongs to the GUI
// thread, so it is read there.
void TF_ValidacaoEstruturaPlanoContas::Q_PlanoContaEstruturaInvalidaBeforeOpen() {
  bool chosen = false;
  double company = 0;
  const bool read = onGuiThread([&] {
    const TF_ProcessarContabilizacao* posting = F_ProcessarContabilizacao;
    if (!posting || !posting->Q_Empresa || !posting->Q_Empresa->isOpen() || posting->Q_Empresa->eof())
      return;
    company = posting->companyCode();
    chosen = true;
  });
  if (!read)
    throw WindowGone{};
  if (!chosen)
    throw SelectionError("Nenhuma empresa selecionada na janela de contabilização.");
  Q_PlanoContaEstruturaInvalida->setFloat(QStringLiteral("CODIGO_EMPRESA"), company);
}

void TF_ValidacaoEstruturaPlanoContas::LimparInconsistencias() {
  try {
    Query q(QStringLiteral("Data_Base"));
    q.setSql(ChartStructureRevalidation::emptyingBlock());
    q.execute();
  } catch (const std::exception&) {
    // Ignored: the re-validation goes on.
  }
}

bool TF_ValidacaoEstruturaPlanoContas::ValidarEstruturas() {
  Query& roots = *Q_PlanoContaEstruturaInvalida;
  const int total = roots.eof() ? 0 : int(roots.field(QStringLiteral("qtde_total")).asInteger());
  if (!onGuiThread([this, total] {
        ProgressBar1->setMinimum(0);
        ProgressBar1->setValue(0);
        ProgressBar1->setMaximum(total);
      }))
    return false;
  int sum = 0;
  for (roots.first(); !roots.eof(); roots.next()) {
    if (stopRequested())
      return false;
    const QString root = roots.field(QStringLiteral("CLASSIFICACAO_RAIZ")).asString();
    const double company = roots.field(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const int count = int(roots.field(QStringLiteral("qtde_por_linha")).asInteger());
    AtualizarEstruturaRaiz(root, company);
    sum += count;
    AtualizarProgresso(sum);
  }
  return onGuiThread([this] { ProgressBar1->setValue(ProgressBar1->maximum()); });
}

void TF_ValidacaoEstruturaPlanoContas::AtualizarEstruturaRaiz(const QString& classificacaoRaiz,
                                                             double codigoEmpresa) {
  if (!onGuiThread([this] { Lbl_ValidacaoPlanoContas->repaint(); }))
    throw WindowGone{};
  Query q(QStringLiteral("Data_Base"));
  q.setSql(ChartStructureRevalidation::rootUpdateBlock());
  q.setFloat(QStringLiteral("p_codigo_empresa"), codigoEmpresa);
  q.setString(QStringLiteral("p_classificacao_raiz"), classificacaoRaiz);
  try {
    q.execute();
  } catch (const std::exception& failure) {
    const QString text = kRootFailed + QString::fromUtf8(failure.what());
    // The user dismisses it before the next root.
    if (!onGuiThread([&text] { ShowMessage(MessageKind::Plain, text); }))
      throw WindowGone{};
    const auto* databaseError = dynamic_cast<const DatabaseError*>(&failure);
    if (databaseError && databaseError->connectionBroken())
      throw;  // every other root would fail the same way: one message is enough
  }
}

// Handed over without waiting: the next change the worker waits for (the next root's label
// repaint, or the bar going to its maximum) comes after it in the queue, so the bar shows
// the position before the worker makes its next statement, at one thread switch per root
// instead of two.
void TF_ValidacaoEstruturaPlanoContas::AtualizarProgresso(int position) {
  if (!gui_->post([this, position] { quietly([&] { ProgressBar1->setValue(position); }); }))
    throw WindowGone{};
}

}  // namespace tarvo
