#include "ConnectionHandOver.h"

#include "TDataModule_Library.h"
#include "ConnectionUnavailable.h"
#include "U_TARVO.h"

namespace tarvo {

int LanguageFromParameter(const ParameterList& params) {
  const auto value = params.value(QStringLiteral("LANGUAGE"));
  if (!value) return 1;
  bool ok = false;
  const int n = value->trimmed().toInt(&ok);
  return ok ? n : 1;
}

void HandOverConnection(TDataModule_Library& module, PGconn* handle) {
  if (!handle) throw ConnectionUnavailable("DBSync: o programa não passou a conexão de banco de dados (handle nulo).");
  Database& db = module.Database1;
  db.close();  // closes the open data sets first
  db.adopt(handle);
  const QString text = LeParametrosSessao();
  // The parameter list cannot change while a handle is held.
  db.dropHandle();
  db.setParamsText(text);
  db.adopt(handle);
  module.siLangDispatcher_Main.setActiveLanguage(LanguageFromParameter(db.params()));
}

}
