#include "PostingRunRecord.h"

#include "Query.h"

namespace tarvo {

namespace {

void bindDates(Query& q, const PostingSelection& s) {
  q.setDate(QStringLiteral("data_inicial"), s.startDate.value_or(QDate()));
  q.setDateTime(QStringLiteral("data_final"),
                s.endDate ? QDateTime(*s.endDate, QTime(0, 0)) : QDateTime());
}

}

PostingRunRecord::PostingRunRecord(Database& db, Kind kind, const QString& program, const QString& workstation)
    : db_(db), kind_(kind), program_(program), workstation_(workstation) {}

void PostingRunRecord::bindSelection(Query& q) const {
  q.setString(QStringLiteral("tipo"), kind_ == Kind::Posting ? QStringLiteral("posting") : QStringLiteral("simulation"));
  q.setString(QStringLiteral("programa"), program_);
  q.setString(QStringLiteral("estacao"), workstation_);
  q.setFloat(QStringLiteral("codigo_empresa"), selection_.companyCode);
  q.setFloat(QStringLiteral("id_filial"), selection_.branchKey);
  bindDates(q, selection_);
  q.setFloat(QStringLiteral("id_origem"), selection_.origin);
}

void PostingRunRecord::start(const PostingSelection& selection) {
  selection_ = selection;
  Query q(db_);
  q.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_run.start_run(:tipo, :programa, :estacao,"),
            QStringLiteral("       :codigo_empresa, :id_filial, :data_inicial, :data_final, :id_origem) id_run"),
            QStringLiteral("  from dual")});
  bindSelection(q);
  q.open();
  id_ = q.field(QStringLiteral("id_run")).asFloat();
  timer_.start();
}

void PostingRunRecord::finish(const char* outcome, double entries, double findings, const QString& message) {
  if (!started()) return;
  const qint64 ms = elapsedMs();
  Query q(db_);
  q.setSql({QStringLiteral("BEGIN"),
            QStringLiteral("  tarvo_ctb.pkg_posting_run.finish_run(:id_run, :resultado, :lancamentos, :inconsistencias,"),
            QStringLiteral("    :duracao_ms, :mensagem, :tipo, :programa, :estacao, :codigo_empresa, :id_filial,"),
            QStringLiteral("    :data_inicial, :data_final, :id_origem);"),
            QStringLiteral("END;")});
  q.setFloat(QStringLiteral("id_run"), id_);
  q.setString(QStringLiteral("resultado"), QString::fromLatin1(outcome));
  if (entries < 0) q.setNull(QStringLiteral("lancamentos"), ParamType::Float);
  else q.setFloat(QStringLiteral("lancamentos"), entries);
  if (findings < 0) q.setNull(QStringLiteral("inconsistencias"), ParamType::Float);
  else q.setFloat(QStringLiteral("inconsistencias"), findings);
  q.setFloat(QStringLiteral("duracao_ms"), double(ms));
  if (message.isEmpty()) q.setNull(QStringLiteral("mensagem"), ParamType::String);
  else q.setString(QStringLiteral("mensagem"), message);
  bindSelection(q);
  q.execute();
  id_ = 0;
}

void PostingRunRecord::finishQuietly(const char* outcome, const QString& message) noexcept {
  try {
    finish(outcome, -1, -1, message);
  } catch (...) {
    // The connection may be gone with the run; the row then reads as interrupted.
  }
}

double PostingRunRecord::countEntries(Database& db, const PostingSelection& selection) {
  Query q(db);
  q.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_run.count_entries(:codigo_empresa, :id_filial,"),
            QStringLiteral("       :data_inicial, :data_final, :id_origem) qtde"),
            QStringLiteral("  from dual")});
  q.setFloat(QStringLiteral("codigo_empresa"), selection.companyCode);
  q.setFloat(QStringLiteral("id_filial"), selection.branchKey);
  bindDates(q, selection);
  q.setFloat(QStringLiteral("id_origem"), selection.origin);
  q.open();
  return q.field(QStringLiteral("qtde")).asFloat();
}

}
