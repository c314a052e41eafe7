#include "PostingScopeLock.h"

#include "Query.h"

namespace tarvo {

namespace {

const QDate kEarliest(1, 1, 1);
const QDate kLatest(9999, 12, 31);

}

PostingScopeLock::PostingScopeLock(Database& db) : db_(db) {}

PostingScopeLock::~PostingScopeLock() {
  try {
    release();
  } catch (...) {
    // The scope dies with the session; nothing else to do here.
  }
}

QString PostingScopeLock::acquire(double companyCode, const QDate& start, const QDate& end,
                                  const QString& workstation) {
  // A procedure that writes, then its answer read back: the way Oracle lets a routine that
  // writes be called.
  Query q(db_);
  q.setSql(
      {QStringLiteral("BEGIN"),
       QStringLiteral("  tarvo_ctb.pkg_posting_scope.acquire(:codigo_empresa, :data_inicial, :data_final, :estacao);"),
       QStringLiteral("END;")});
  q.setFloat(QStringLiteral("codigo_empresa"), companyCode);
  q.setDate(QStringLiteral("data_inicial"), start.isValid() ? start : kEarliest);
  q.setDateTime(QStringLiteral("data_final"), QDateTime(end.isValid() ? end : kLatest, QTime(0, 0)));
  q.setString(QStringLiteral("estacao"), workstation);
  q.execute();
  held_ = true;  // until the answer says otherwise: release() is harmless when nothing is held
  Query answer(db_);
  answer.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_scope.refusal mensagem from dual")});
  answer.open();
  const QString refusal = answer.field(QStringLiteral("mensagem")).asString();
  held_ = refusal.isEmpty();
  return refusal;
}

void PostingScopeLock::release() {
  if (!held_) return;
  held_ = false;
  Query q(db_);
  q.setSql({QStringLiteral("BEGIN tarvo_ctb.pkg_posting_scope.release; END;")});
  q.execute();
}

}
