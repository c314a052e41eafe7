#include "PostingRun.h"

#include "Database.h"
#include "FindingsViewer.h"
#include "PostingPreview.h"
#include "PrePostingChecks.h"
#include "Query.h"
#include "ShortDateFormat.h"
#include "SimulationTransaction.h"
#include "StatementCancelled.h"

#include <QDateTime>
#include <memory>

namespace tarvo {

namespace {

// Translated when shown, in the language of that moment.
QString viewFindingsQuestion() {
  return PostingRun::tr(
      "Algumas informações não foram geradas devido a existência de inconsitências, deseja "
      "visualizá-las ?");
}
QString confirmQuestion() { return PostingRun::tr("Confirma o Processamento do Movimento Contábil ?"); }
QString doneMessage() { return PostingRun::tr("Processamento concluído !"); }
QString branchMissingMessage() { return PostingRun::tr("É necessário informar a Filial!"); }
QString cancelledText() { return PostingRun::tr("Processamento cancelado pelo usuário. Nada foi contabilizado."); }

// What the progress window says while each long statement runs.
QString checkingStructure() { return PostingRun::tr("Verificando a estrutura do plano de contas..."); }
QString countingFindings() { return PostingRun::tr("Contando as inconsistências..."); }
QString checkingClosing() { return PostingRun::tr("Verificando o encerramento do exercício..."); }
QString emptyingFindings() { return PostingRun::tr("Limpando as inconsistências anteriores..."); }
QString generatingEntries() { return PostingRun::tr("Gerando o movimento contábil..."); }

// The host's wait cursor while statements run.
class BusyScope {
public:
  explicit BusyScope(PostingRunHost& host) : host_(host) { host_.setBusy(true); }
  ~BusyScope() { host_.setBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  PostingRunHost& host_;
};

// A long statement: the wait cursor, and the host's wait set on the connection (the window's
// progress window, the command's signals) while it runs.
class LongStatement {
public:
  LongStatement(PostingRunHost& host, Database& db, const QString& activity)
      : busy_(host), wait_(host.statementWait(activity)), scope_(db, wait_.get()) {}

private:
  BusyScope busy_;
  std::unique_ptr<StatementWait> wait_;
  StatementWaitScope scope_;
};

}  // namespace

PostingRun::PostingRun(Database& db, PostingRunHost& host, double& pendingFindings)
    : db_(db), host_(host), V_EstruturaPlanoContaValida(pendingFindings) {}

QStringList PostingRun::countStatement() {
  return {QStringLiteral("select count(i.codigo_empresa)qtde"),
          QStringLiteral("from tarvo_fis.inconsistencia_contabilizacao i")};
}

QStringList PostingRun::emptyingBlock() {
  return {QStringLiteral("BEGIN "),
          QStringLiteral(" DELETE FROM tarvo_fis.inconsistencia_contabilizacao; "),
          QStringLiteral("END; ")};
}

QStringList PostingRun::generationBlock(bool commit) {
  QStringList lines = {
      QStringLiteral("BEGIN "),
      QStringLiteral(" tarvo_fis.pkg_contabilizacao.gera_contabilizacao(:codigo_empresa, "
                     ":id_filial, :data_inicial, :data_final, :id_origem); ")};
  if (commit) lines << QStringLiteral(" commit; ");
  lines << QStringLiteral("END; ");
  return lines;
}

QString PostingRun::periodText(const PostingSelection& selection) {
  const auto text = [](const std::optional<QDate>& d) {
    return d ? ShortDateFormat::format(*d) : QString();
  };
  return text(selection.startDate) + tr(" a ") + text(selection.endDate);
}

QString PostingRun::cancelledMessage() { return cancelledText(); }

QString PostingRun::generatingActivity() { return generatingEntries(); }

QString PostingRun::closingWithoutFindingMessage(const QString& identificador) {
  return tr("Existe um processamento de encerramento do exercício %1 nesse período que impede "
            "de processar a contabilidade, e não foi possível registrar a inconsistência. É "
            "necessário cancelá-lo para prosseguir com a operação.")
      .arg(identificador);
}

// The posting run. Each statement commits by itself (no transaction is opened), so the
// findings of a stopped run stay for the simulation and the viewer.
PostingRun::Result PostingRun::post() {
  // Without a branch list there is no branch key to pass, and none may stand for "all".
  if (!host_.branchListLoaded()) return refuseWithoutBranch();
  const PostingSelection selection = host_.selection();
  const PostingPeriod::Problem period = selection.periodProblem();
  if (period != PostingPeriod::Problem::None) {
    host_.notify(PostingRunHost::Notice::Error, PostingPeriod::message(period));
    host_.focus(PostingRunHost::Field::StartDate);
    return {Outcome::InvalidPeriod};
  }

  std::optional<Result> stopped;
  try {
    stopped = checkAndGenerate(selection);
  } catch (const StatementCancelled&) {
    return cancelled();
  }
  if (stopped) return *stopped;
  const int findings = showFindings(selection);
  host_.notify(PostingRunHost::Notice::Information, doneMessage());
  V_EstruturaPlanoContaValida = 0;
  return {Outcome::Posted, findings};
}

// The checks, the confirmation, the emptying and the generation with its commit: the result
// of a run that stops before posting, or none once the generation has committed.
std::optional<PostingRun::Result> PostingRun::checkAndGenerate(const PostingSelection& selection) {
  V_EstruturaPlanoContaValida = 0;
  PrePostingChecks checks(db_);
  bool invalidStructure;
  {
    LongStatement statement(host_, db_, checkingStructure());
    invalidStructure = checks.ExisteContaEstruturaInvalida(selection.companyCode);
  }
  if (invalidStructure) {
    host_.validateChartStructure(selection.companyCode);
    {
      LongStatement statement(host_, db_, countingFindings());
      V_EstruturaPlanoContaValida = countFindings();
    }
    if (V_EstruturaPlanoContaValida > 0)
      return stopWithFindings(Outcome::StoppedByStructure, selection);
  }

  V_EstruturaPlanoContaValida = 0;
  QString identificador;
  bool closed;
  {
    LongStatement statement(host_, db_, checkingClosing());
    closed = checks.VerificaEncerramentoExercicio(selection.companyCode, *selection.startDate,
                                                  *selection.endDate, &identificador);
    if (closed) {
      V_EstruturaPlanoContaValida = 1;
      V_EstruturaPlanoContaValida = countFindings();
    }
  }
  if (closed) {
    if (V_EstruturaPlanoContaValida > 0) {
      Result r = stopWithFindings(Outcome::StoppedByClosing, selection);
      r.closingIdentifier = identificador;
      return r;
    }
    // The closing's finding could not be written: the period is closed all the same.
    host_.notify(PostingRunHost::Notice::Error, closingWithoutFindingMessage(identificador));
    return Result{Outcome::StoppedByClosing, 0, identificador};
  }

  if (!host_.confirm(confirmQuestion())) return Result{Outcome::Declined};

  {
    LongStatement statement(host_, db_, emptyingFindings());
    emptyFindings();
  }
  {
    LongStatement statement(host_, db_, generatingEntries());
    generate(selection, true);
  }
  return std::nullopt;
}

// Told once the cancelled statement is undone: nothing of the generation was committed.
// No pre-check finding is pending after it.
PostingRun::Result PostingRun::cancelled() {
  V_EstruturaPlanoContaValida = 0;
  host_.notify(PostingRunHost::Notice::Information, cancelledText());
  return {Outcome::Cancelled};
}

PostingRun::Result PostingRun::refuseWithoutBranch() {
  host_.notify(PostingRunHost::Notice::Error, branchMissingMessage());
  host_.focus(PostingRunHost::Field::Company);
  return {Outcome::BranchNotLoaded};
}

PostingRun::Result PostingRun::stopWithFindings(Outcome outcome, const PostingSelection& selection) {
  return {outcome, showFindings(selection)};
}

// Creates the viewer, reloads it and, when it has rows, offers it.
// The viewer dies here on every path.
int PostingRun::showFindings(const PostingSelection& selection) {
  std::unique_ptr<FindingsViewer> viewer = host_.createFindingsViewer();
  {
    BusyScope busy(host_);
    viewer->reload(selection.companyText, periodText(selection));
  }
  const int rows = viewer->rowCount();
  if (rows > 0 && host_.confirm(viewFindingsQuestion())) viewer->show();
  return rows;
}

// The simulation: the same generation inside a transaction that is always undone, with the
// preview of what it wrote beside its findings. Pending findings of a run that a pre-check
// stopped are shown as they are, without generating (and so without a preview).
PostingRun::Result PostingRun::simulate() {
  if (!host_.branchListLoaded()) return refuseWithoutBranch();
  std::unique_ptr<FindingsViewer> viewer = host_.createFindingsViewer();
  const PostingSelection selection = host_.selection();
  // Declared after the viewer: on failure the transaction is undone first, then the
  // viewer is released, before the error goes on.
  std::shared_ptr<const PostingPreview> preview;
  SimulationTransaction transaction(db_);
  try {
    if (V_EstruturaPlanoContaValida == 0) {
      {
        LongStatement statement(host_, db_, emptyingFindings());
        emptyFindings();
      }
      {
        LongStatement statement(host_, db_, generatingEntries());
        generate(selection, false);
      }
      // What the generation wrote, read before the rollback undoes it; cancelled like the
      // generation.
      if (host_.wantsPreview()) {
        LongStatement statement(host_, db_, PostingPreview::activity());
        preview = std::make_shared<const PostingPreview>(db_, selection);
      }
    }
  } catch (const StatementCancelled&) {
    {
      BusyScope busy(host_);
      transaction.undo();
    }
    return cancelled();
  }
  {
    BusyScope busy(host_);
    viewer->reload(selection.companyText, periodText(selection));
  }
  if (preview) viewer->setPreview(preview);
  const int rows = viewer->rowCount();
  viewer->show();
  {
    BusyScope busy(host_);
    transaction.undo();
  }
  Result result{Outcome::Simulated, rows};
  result.preview = std::move(preview);
  return result;
}

double PostingRun::countFindings() {
  Query q(db_);
  q.setSql(countStatement());
  q.open();
  return q.field(QStringLiteral("qtde")).asFloat();
}

void PostingRun::emptyFindings() {
  Query q(db_);
  q.setSql(emptyingBlock());
  q.execute();
}

void PostingRun::generate(const PostingSelection& selection, bool commit) {
  Query q(db_);
  q.setSql(generationBlock(commit));
  q.setFloat(QStringLiteral("codigo_empresa"), selection.companyCode);
  q.setFloat(QStringLiteral("id_filial"), selection.branchKey);
  q.setDate(QStringLiteral("data_inicial"), selection.startDate.value_or(QDate()));
  q.setDateTime(QStringLiteral("data_final"),
                selection.endDate ? QDateTime(*selection.endDate, QTime(0, 0)) : QDateTime());
  q.setFloat(QStringLiteral("id_origem"), selection.origin);
  q.execute();
}

}
