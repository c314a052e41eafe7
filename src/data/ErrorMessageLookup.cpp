#include "ErrorMessageLookup.h"

#include "Query.h"
#include "SecretMask.h"

namespace tarvo {

namespace {

QString readMessage(Query& query, const QString& technical) {
  query.addLine(ErrorMessageLookup::statement());
  // The text goes to the server and its log: never with a password in it.
  query.setString(QStringLiteral("1"), SecretMask::masked(technical));
  query.open();
  return query.field(QStringLiteral("mensagem")).asString();
}

}

QString ErrorMessageLookup::statement() {
  return QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual");
}

QString ErrorMessageLookup::message(const QString& technical) {
  Query query;
  return readMessage(query, technical);
}

QString ErrorMessageLookup::message(Database& db, const QString& technical) {
  Query query(db);
  return readMessage(query, technical);
}

}
