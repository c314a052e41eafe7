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
  Query q(db_);
  q.setSql({QStringLiteral("select tarvo_ctb.pkg_posting_scope.acquire(:codigo_empresa, :data_inicial,"),
            QStringLiteral("       :data_final, :estacao) mensagem"),
            QStringLiteral("  from dual")});
  q.setFloat(QStringLiteral("codigo_empresa"), companyCode);
  q.setDate(QStringLiteral("data_inicial"), start.isValid() ? start : kEarliest);
  q.setDateTime(QStringLiteral("data_final"), QDateTime(end.isValid() ? end : kLatest, QTime(0, 0)));
  q.setString(QStringLiteral("estacao"), workstation);
  q.open();
  const QString refusal = q.field(QStringLiteral("mensagem")).asString();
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
