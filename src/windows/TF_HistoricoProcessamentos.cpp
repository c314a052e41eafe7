#include "TF_HistoricoProcessamentos.h"

#include "UserLocale.h"
#include "CompanyCode.h"
#include "Dialogs.h"
#include "GuiStatementWait.h"
#include "HandlerGuard.h"
#include "PostingOutcomeTable.h"
#include "PostingPipeline.h"
#include "PostingPreview.h"
#include "PostingRunHistoryText.h"
#include "PostingUndo.h"
#include "Query.h"
#include "ShortDateFormat.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace tarvo {

namespace {

constexpr int kShownAccounts = 12;  // the accounts the question lists; the rest is counted

enum Column { kId, kKind, kStarted, kUser, kWorkstation, kPeriod, kBranch, kOrigin, kOutcome, kLines, kSaid, kColumns };

QString kindText(const QString& kind) {
  if (kind == QLatin1String("simulation")) return TF_HistoricoProcessamentos::tr("simulação");
  if (kind == QLatin1String("undo")) return TF_HistoricoProcessamentos::tr("desfazimento");
  return TF_HistoricoProcessamentos::tr("processamento");
}

// What a posting's undo would remove, from the simulation's preview.
QString removalText(qint64 runId, const PostingPreview& preview) {
  const EntryTotals& t = preview.totals();
  QString text = TF_HistoricoProcessamentos::tr(
                     "O desfazimento do processamento %1 removeria %2 partida(s): débito %3, crédito %4.")
                     .arg(QString::number(runId), UserLocale::count(t.lines), UserLocale::amount(t.debit()),
                          UserLocale::amount(t.credit()));
  if (!preview.hasTables()) return text;
  Query& accounts = preview.accounts();
  int shown = 0, more = 0;
  for (accounts.first(); !accounts.eof(); accounts.next()) {
    if (shown == kShownAccounts) {
      ++more;
      continue;
    }
    ++shown;
    text += QStringLiteral("\n  %1 %2: %3 / %4")
                .arg(accounts.field(QStringLiteral("CLASSIFICACAO")).asString(),
                     accounts.field(QStringLiteral("DESCRICAO_CONTA")).asString(),
                     UserLocale::amount(accounts.field(QStringLiteral("DEBITO")).asFloat()),
                     UserLocale::amount(accounts.field(QStringLiteral("CREDITO")).asFloat()));
  }
  if (more > 0) text += u'\n' + TF_HistoricoProcessamentos::tr("  e mais %1 conta(s)").arg(more);
  return text;
}

}  // namespace

TF_HistoricoProcessamentos::TF_HistoricoProcessamentos(Database& db, double companyCode, const QString& companyText,
                                                       QWidget* parent)
    : QDialog(parent), db_(db), companyCode_(companyCode), companyText_(companyText) {
  setObjectName(QStringLiteral("F_HistoricoProcessamentos"));
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* layout = new QVBoxLayout(this);
  LabelEmpresa = new QLabel(this);
  LabelEmpresa->setObjectName(QStringLiteral("LabelEmpresa"));
  layout->addWidget(LabelEmpresa);
  GridHistorico = new QTableWidget(0, kColumns, this);
  GridHistorico->setObjectName(QStringLiteral("GridHistorico"));
  GridHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridHistorico->setSelectionMode(QAbstractItemView::SingleSelection);
  GridHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridHistorico->verticalHeader()->setVisible(false);
  GridHistorico->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(GridHistorico);
  auto* buttons = new QDialogButtonBox(this);
  b_desfazer = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  b_desfazer->setObjectName(QStringLiteral("b_desfazer"));
  b_fechar = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  b_fechar->setObjectName(QStringLiteral("b_fechar"));
  layout->addWidget(buttons);
  resize(900, 420);
  connectGuarded(b_desfazer, &QPushButton::clicked, this, [this](bool) { b_desfazerClick(); });
  connectGuarded(b_fechar, &QPushButton::clicked, this, [this](bool) { reject(); });
  connectGuarded(GridHistorico, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
  retranslate();
  reload();
}

TF_HistoricoProcessamentos::~TF_HistoricoProcessamentos() = default;

void TF_HistoricoProcessamentos::retranslate() {
  setWindowTitle(tr("Histórico dos processamentos"));
  LabelEmpresa->setText(tr("Empresa: %1").arg(companyText_));
  GridHistorico->setHorizontalHeaderLabels({tr("Nº"), tr("Tipo"), tr("Início"), tr("Usuário"), tr("Estação"),
                                            tr("Período"), tr("Filial"), tr("Origem"), tr("Resultado"), tr("Partidas"),
                                            tr("Observação")});
  b_desfazer->setText(tr("&Desfazer..."));
  b_fechar->setText(tr("&Fechar"));
  if (!runs_.isEmpty()) reload();
}

void TF_HistoricoProcessamentos::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslate(); });
}

void TF_HistoricoProcessamentos::reload() {
  runs_ = PostingRunRecord::companyHistory(db_, companyCode_);
  GridHistorico->setRowCount(0);
  GridHistorico->setRowCount(int(runs_.size()));
  for (int row = 0; row < runs_.size(); ++row) {
    const PostingRunRecord::HistoryEntry& e = runs_[row];
    const QString cells[kColumns] = {
        QString::number(e.runId),
        kindText(e.kind),
        e.startedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
        e.dbUser,
        e.workstation,
        ShortDateFormat::format(e.startDate) + tr(" a ") + ShortDateFormat::format(e.endDate),
        QString::number(e.branchKey, 'f', QLocale::FloatingPointShortest),
        QString::number(e.origin, 'f', QLocale::FloatingPointShortest),
        PostingOutcomeTable::label(e.outcome),
        e.entries ? UserLocale::count(*e.entries) : QString(),
        e.undoneByRun > 0
            ? tr("desfeito em %1 por %2").arg(e.undoneAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), e.undoneBy)
        : e.undoesRun > 0 ? tr("desfaz o %1: %2").arg(QString::number(e.undoesRun), e.reason)
                          : PostingRunHistoryText::message(e),
    };
    for (int c = 0; c < kColumns; ++c) GridHistorico->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  GridHistorico->resizeColumnsToContents();
  selectionChanged();
}

std::optional<PostingRunRecord::HistoryEntry> TF_HistoricoProcessamentos::selectedRun() const {
  const QList<QTableWidgetItem*> items = GridHistorico->selectedItems();
  if (items.isEmpty()) return std::nullopt;
  const int row = items.front()->row();
  if (row < 0 || row >= runs_.size()) return std::nullopt;
  return runs_[row];
}

// Offered on a committed posting that stands; the undo checks the rest itself.
void TF_HistoricoProcessamentos::selectionChanged() {
  const std::optional<PostingRunRecord::HistoryEntry> run = selectedRun();
  b_desfazer->setEnabled(run && run->kind == QLatin1String("posting") &&
                         run->outcome == QLatin1String(PostingRunRecord::kPosted) && run->undoneByRun == 0);
}

// What would be removed (a simulation of the undo), the reason, the confirmation, the undo.
// Every refusal is told by the undo itself; the list is read again after it.
void TF_HistoricoProcessamentos::b_desfazerClick() {
  const std::optional<PostingRunRecord::HistoryEntry> run = selectedRun();
  if (!run) return;
  const PostingPipeline::Recording recording{QStringLiteral("tarvo-ctb"), PostingPipeline::localWorkstation()};
  const PostingUndo::Result simulated = PostingUndo(db_, *this, recording).simulate(run->runId);
  if (simulated.outcome != PostingUndo::Outcome::Simulated || !simulated.preview) {
    reload();
    return;
  }
  TF_MotivoDesfazimento question(removalText(run->runId, *simulated.preview), this);
  if (Dialogs::current().showModal(&question) != ModalResult::Ok) return;
  const QString reason = question.reason();
  if (!confirm(tr("Confirma o desfazimento do processamento %1? Serão removidas %2 partida(s) contábeis.")
                   .arg(QString::number(run->runId), UserLocale::count(simulated.preview->totals().lines))))
    return;
  PostingUndo(db_, *this, recording).undo(run->runId, reason);
  reload();
}

void TF_HistoricoProcessamentos::notify(Notice kind, const QString& text) {
  ShowMessage(kind == Notice::Error ? MessageKind::Error : MessageKind::Information, text);
}

bool TF_HistoricoProcessamentos::confirm(const QString& text) {
  return ShowMessage(MessageKind::Information, text, MessageButtons::YesNo) == ModalResult::Yes;
}

// The undo validates no structure and shows no findings.
void TF_HistoricoProcessamentos::validateChartStructure(double) {
  throw std::logic_error("the undo validates no chart structure");
}

std::unique_ptr<FindingsViewer> TF_HistoricoProcessamentos::createFindingsViewer() {
  throw std::logic_error("the undo shows no findings viewer");
}

void TF_HistoricoProcessamentos::setBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

std::unique_ptr<StatementWait> TF_HistoricoProcessamentos::statementWait(const QString& activity) {
  return std::make_unique<GuiStatementWait>(this, activity);
}

TF_MotivoDesfazimento::TF_MotivoDesfazimento(const QString& removal, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_MotivoDesfazimento"));
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(tr("Desfazer o processamento"));
  auto* layout = new QVBoxLayout(this);
  auto* what = new QLabel(removal, this);
  what->setObjectName(QStringLiteral("LabelRemocao"));
  layout->addWidget(what);
  auto* label = new QLabel(tr("Motivo do desfazimento:"), this);
  layout->addWidget(label);
  EditMotivo = new QLineEdit(this);
  EditMotivo->setObjectName(QStringLiteral("EditMotivo"));
  label->setBuddy(EditMotivo);
  layout->addWidget(EditMotivo);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("&Desfazer"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("b_ok"));
  QPushButton* cancel = buttons->addButton(tr("&Cancelar"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("b_cancelar"));
  layout->addWidget(buttons);
  connectGuarded(ok, &QPushButton::clicked, this, [this](bool) { accept(); });
  connectGuarded(cancel, &QPushButton::clicked, this, [this](bool) { reject(); });
}

QString TF_MotivoDesfazimento::reason() const { return EditMotivo->text().simplified(); }

// The reason's rule is the undo's own (the command applies the same).
void TF_MotivoDesfazimento::accept() {
  if (const QString problem = PostingUndo::reasonProblem(reason()); !problem.isEmpty()) {
    ShowMessage(MessageKind::Error, problem);
    EditMotivo->setFocus(Qt::OtherFocusReason);
    return;
  }
  QDialog::accept();
}

}
