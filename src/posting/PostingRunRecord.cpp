#include "PostingRunRecord.h"

#include "Query.h"
#include "SecretMask.h"

#include <utility>

namespace tarvo {

namespace {

void bindDates(Query& q, const PostingSelection& s) {
  q.setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q.setDateTime(QStringLiteral("data_final"), s.endDate ? QDateTime(*s.endDate, QTime(0, 0)) : QDateTime());
}

void bindCount(Query& q, const QString& name, std::optional<qint64> count) {
  if (count)
    q.setInteger(name, *count);
  else
    q.setNull(name, ParamType::Integer);
}

}

PostingRunRecord::PostingRunRecord(Database& db, Kind kind, const QString& program, const QString& workstation)
    : db_(db), kind_(kind), program_(program), workstation_(workstation) {}

void PostingRunRecord::bindSelection(Query& q) const {
  q.setString(QStringLiteral("tipo"), kind_ == Kind::Posting      ? QStringLiteral("posting")
                                      : kind_ == Kind::Simulation ? QStringLiteral("simulation")
                                                                  : QStringLiteral("undo"));
  q.setString(QStringLiteral("programa"), program_);
  q.setString(QStringLiteral("estacao"), workstation_);
  q.setFloat(QStringLiteral("codigo_empresa"), selection_.companyCode);
  q.setFloat(QStringLiteral("id_filial"), selection_.branchKey);
  bindDates(q, selection_);
  q.setFloat(QStringLiteral("id_origem"), selection_.origin);
}

void PostingRunRecord::start(const PostingSelection& selection) {
  selection_ = selection;
  // A procedure that writes, then the run's id read back (as Oracle allows).
  Query q(db_);
  q.setSql({QStringLiteral("BEGIN"),
            QStringLiteral("  tarvo_ctb.pkg_posting_run.start_run(:tipo, :programa, :estacao,"),
            QStringLiteral("    :codigo_empresa, :id_filial, :data_inicial, :data_final, :id_origem);"),
            QStringLiteral("END;")});
  bindSelection(q);
  q.execute();
  Query started(db_);
  started.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_run.current_run id_run from dual")});
  started.open();
  id_ = started.field(QStringLiteral("id_run")).asInteger();
  timer_.start();
  waitedMs_ = 0;
}

void PostingRunRecord::startUndo(qint64 undoesRun, const QString& reason, const PostingSelection& selection) {
  selection_ = selection;
  Query q(db_);
  q.setSql({QStringLiteral("BEGIN"),
            QStringLiteral("  tarvo_ctb.pkg_posting_run.start_undo(:programa, :estacao, :id_run, :motivo);"),
            QStringLiteral("END;")});
  q.setString(QStringLiteral("programa"), program_);
  q.setString(QStringLiteral("estacao"), workstation_);
  q.setInteger(QStringLiteral("id_run"), undoesRun);
  if (reason.isEmpty())
    q.setNull(QStringLiteral("motivo"), ParamType::String);
  else
    q.setString(QStringLiteral("motivo"), reason);
  q.execute();
  Query started(db_);
  started.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_run.current_run id_run from dual")});
  started.open();
  id_ = started.field(QStringLiteral("id_run")).asInteger();
  timer_.start();
  waitedMs_ = 0;
}

void PostingRunRecord::finish(const char* outcome, std::optional<qint64> entries, std::optional<qint64> findings,
                              const QString& message, const QString& technical) {
  if (!started()) return;
  const qint64 ms = elapsedMs();
  const qint64 work = workMs();
  Query q(db_);
  q.setSql(
      {QStringLiteral("BEGIN"),
       QStringLiteral("  tarvo_ctb.pkg_posting_run.finish_run(:id_run, :resultado, :lancamentos, :inconsistencias,"),
       QStringLiteral("    :duracao_ms, :mensagem, :tipo, :programa, :estacao, :codigo_empresa, :id_filial,"),
       QStringLiteral("    :data_inicial, :data_final, :id_origem, :trabalho_ms, :tecnica, :debito, :credito,"),
       QStringLiteral("    :desbalanceados);"), QStringLiteral("END;")});
  q.setInteger(QStringLiteral("id_run"), id_);
  q.setString(QStringLiteral("resultado"), QString::fromLatin1(outcome));
  bindCount(q, QStringLiteral("lancamentos"), entries);
  bindCount(q, QStringLiteral("inconsistencias"), findings);
  q.setInteger(QStringLiteral("duracao_ms"), ms);
  for (const auto& [name, text] :
       {std::pair{QStringLiteral("mensagem"), message}, std::pair{QStringLiteral("tecnica"), technical}}) {
    if (text.isEmpty())
      q.setNull(name, ParamType::String);
    else
      q.setString(name, SecretMask::masked(text));
  }
  q.setInteger(QStringLiteral("trabalho_ms"), work);
  if (totals_) {
    q.setFloat(QStringLiteral("debito"), totals_->debit());
    q.setFloat(QStringLiteral("credito"), totals_->credit());
    q.setInteger(QStringLiteral("desbalanceados"), totals_->unbalanced);
  } else {
    q.setNull(QStringLiteral("debito"), ParamType::Float);
    q.setNull(QStringLiteral("credito"), ParamType::Float);
    q.setNull(QStringLiteral("desbalanceados"), ParamType::Integer);
  }
  bindSelection(q);
  q.execute();
  id_ = 0;
}

void PostingRunRecord::finishQuietly(const char* outcome, const QString& message, const QString& technical) noexcept {
  try {
    finish(outcome, std::nullopt, std::nullopt, message, technical);
  } catch (...) {
    // The connection may be gone with the run; the row then reads as interrupted.
  }
}

qint64 PostingRunRecord::countEntries(Database& db, const PostingSelection& selection) {
  Query q(db);
  q.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_run.count_entries(:codigo_empresa, :id_filial,"),
            QStringLiteral("       :data_inicial, :data_final, :id_origem) qtde"), QStringLiteral("  from dual")});
  q.setFloat(QStringLiteral("codigo_empresa"), selection.companyCode);
  q.setFloat(QStringLiteral("id_filial"), selection.branchKey);
  bindDates(q, selection);
  q.setFloat(QStringLiteral("id_origem"), selection.origin);
  q.open();
  return q.field(QStringLiteral("qtde")).asInteger();
}

namespace {

const char* const kHistoryColumns[] = {
    "select h.seq, h.id_run, h.kind, h.program, h.db_user, h.workstation,",
    "       h.started_at, h.finished_at, h.codigo_empresa, h.id_filial,",
    "       h.data_inicial, h.data_final, h.id_origem, h.outcome,",
    "       h.entries, h.findings, h.duration_ms, h.message, h.work_ms, h.technical,",
    "       h.debit, h.credit, h.unbalanced, h.undoes_run, h.reason, h.undone_by_run,",
    "       h.undone_at, h.undone_by",
    "  from tarvo_ctb.posting_run_history h",
};

QStringList historyColumns() {
  QStringList lines;
  for (const char* line : kHistoryColumns) lines << QString::fromLatin1(line);
  return lines;
}

QList<PostingRunRecord::HistoryEntry> readHistory(Query& q) {
  auto field = [&](const char* name) { return q.field(QString::fromLatin1(name)); };
  auto optionalCount = [&](const char* name) -> std::optional<qint64> {
    const Field f = field(name);
    if (f.isNull()) return std::nullopt;
    return f.asInteger();
  };
  QList<PostingRunRecord::HistoryEntry> runs;
  for (q.first(); !q.eof(); q.next()) {
    PostingRunRecord::HistoryEntry e;
    e.runId = field("id_run").asInteger();
    e.kind = field("kind").asString();
    e.program = field("program").asString();
    e.dbUser = field("db_user").asString();
    e.workstation = field("workstation").asString();
    e.startedAt = field("started_at").asDateTime();
    e.finishedAt = field("finished_at").asDateTime();
    e.companyCode = field("codigo_empresa").asFloat();
    e.branchKey = field("id_filial").asFloat();
    e.startDate = field("data_inicial").asDate();
    e.endDate = field("data_final").asDate();
    e.origin = field("id_origem").asFloat();
    e.outcome = field("outcome").asString();
    e.entries = optionalCount("entries");
    e.findings = optionalCount("findings");
    e.durationMs = optionalCount("duration_ms");
    e.workMs = optionalCount("work_ms");
    e.message = field("message").asString();
    e.technical = SecretMask::masked(field("technical").asString());
    for (auto [name, amount] : {std::pair{"debit", &e.debit}, std::pair{"credit", &e.credit}})
      if (!field(name).isNull()) *amount = field(name).asFloat();
    e.unbalanced = optionalCount("unbalanced");
    e.undoesRun = optionalCount("undoes_run").value_or(0);
    e.reason = field("reason").asString();
    e.undoneByRun = optionalCount("undone_by_run").value_or(0);
    e.undoneAt = field("undone_at").asDateTime();
    e.undoneBy = field("undone_by").asString();
    runs.append(e);
  }
  return runs;
}

}  // namespace

PostingSelection PostingRunRecord::HistoryEntry::selection() const {
  PostingSelection s;
  s.companyCode = companyCode;
  s.branchKey = branchKey;
  s.origin = origin;
  if (startDate.isValid()) s.startDate = startDate;
  if (endDate.isValid()) s.endDate = endDate;
  return s;
}

QStringList PostingRunRecord::historyStatement() {
  return historyColumns() << QStringLiteral(" where h.seq <= :qtde") << QStringLiteral(" order by h.seq");
}

QStringList PostingRunRecord::findStatement() {
  return historyColumns() << QStringLiteral(" where h.id_run = :id_run");
}

QList<PostingRunRecord::HistoryEntry> PostingRunRecord::history(Database& db, int count) {
  Query q(db);
  q.setSql(historyStatement());
  q.setInteger(QStringLiteral("qtde"), count);
  q.open();
  return readHistory(q);
}

QStringList PostingRunRecord::companyHistoryStatement() {
  return historyColumns() << QStringLiteral(" where h.codigo_empresa = :codigo_empresa")
                          << QStringLiteral(" order by h.seq");
}

QList<PostingRunRecord::HistoryEntry> PostingRunRecord::companyHistory(Database& db, double companyCode) {
  Query q(db);
  q.setSql(companyHistoryStatement());
  q.setFloat(QStringLiteral("codigo_empresa"), companyCode);
  q.open();
  return readHistory(q);
}

std::optional<PostingRunRecord::HistoryEntry> PostingRunRecord::find(Database& db, qint64 runId) {
  Query q(db);
  q.setSql(findStatement());
  q.setInteger(QStringLiteral("id_run"), runId);
  q.open();
  const QList<HistoryEntry> runs = readHistory(q);
  if (runs.isEmpty()) return std::nullopt;
  return runs.front();
}

}
