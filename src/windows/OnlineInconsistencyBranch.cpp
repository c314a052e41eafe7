#include "OnlineInconsistencyBranch.h"

#include "Dialogs.h"
#include "Query.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QStringList>
#include <memory>

namespace tarvo {

namespace {

void executeBlock(const QString& block) {
  Query q(QStringLiteral("Data_Base"));
  q.addLine(block);
  q.execute();
}

// Clears the viewer's reference before the viewer goes, also when showing it failed.
struct ViewerReference {
  ~ViewerReference() { F_ProcessarContabilizacaoInconsistencia = nullptr; }
};

void showRecordedRows() {
  const std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer =
      CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
  const ViewerReference reference;
  F_ProcessarContabilizacaoInconsistencia = viewer.get();
  viewer->reopen();
  if (viewer->rowCount() > 0) Dialogs::current().showModal(viewer.get());
}

}  // namespace

QString recordOnlineInconsistenciesBlock() {
  return QStringList{QStringLiteral("BEGIN"),
                     QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                     QStringLiteral("END;")}
      .join(QString());
}

QString clearOnlineInconsistenciesBlock() {
  return QStringList{QStringLiteral("BEGIN"),
                     QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
                     QStringLiteral("  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;"), QStringLiteral("END;")}
      .join(QString());
}

void ShowOnlineInconsistencies(const QString& /*message*/) {
  executeBlock(recordOnlineInconsistenciesBlock());
  try {
    showRecordedRows();
  } catch (...) {
    executeBlock(clearOnlineInconsistenciesBlock());
    throw;
  }
  executeBlock(clearOnlineInconsistenciesBlock());
}

}  // namespace tarvo
