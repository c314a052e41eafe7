#include "ConnectionHandOver.h"

#include "TDataModule_Library.h"
#include "ConnectionUnavailable.h"
#include "OdbcConnection.h"
#include "U_TARVO.h"

namespace tarvo {

int LanguageFromParameter(const ParameterList& params) {
  const auto value = params.value(QStringLiteral("LANGUAGE"));
  if (!value) return 1;
  bool ok = false;
  const int n = value->trimmed().toInt(&ok);
  return ok ? n : 1;
}

void HandOverConnection(TDataModule_Library& module, void* handle) {
  if (!handle) throw ConnectionUnavailable("DBSync: o programa não passou a conexão de banco de dados (handle nulo).");
  Database& db = module.Database1;
  db.close();  // closes the open data sets first
  const bool odbc = OdbcConnection::isOdbcHandle(handle);
  const auto adopt = [&] {
    if (odbc)
      db.adoptOdbc(handle);
    else
      db.adopt(static_cast<PGconn*>(handle));
  };
  adopt();
  const QString text = LeParametrosSessao();
  // The parameter list cannot change while a handle is held.
  db.dropHandle();
  db.setParamsText(text);
  const QString stated = db.params().value(QStringLiteral("DRIVER")).value_or(QString()).trimmed().toUpper();
  if (!stated.isEmpty() && stated != (odbc ? u"ODBC" : u"LIBPQ"))
    throw ConnectionUnavailable("DBSync: o programa informou uma conexão " + stated.toStdString() +
                                " (parâmetro DRIVER), mas o handle recebido é de uma conexão " +
                                (odbc ? "ODBC" : "libpq") + ".");
  adopt();
  module.siLangDispatcher_Main.setActiveLanguage(LanguageFromParameter(db.params()));
}

}
