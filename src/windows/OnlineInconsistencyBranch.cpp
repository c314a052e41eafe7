#include "OnlineInconsistencyBranch.h"

#include "Dialogs.h"
#include "Query.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QStringList>

namespace tarvo {

namespace {

void executeBlock(const QString& block) {
  Query q(QStringLiteral("Data_Base"));
  q.addLine(block);
  q.execute();
}

// Deletes the viewer and clears its reference, also when showing it failed.
struct ViewerRelease {
  ~ViewerRelease() {
    TF_ProcessarContabilizacaoInconsistencia* viewer = F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    delete viewer;
  }
};

void showRecordedRows() {
  ViewerRelease release;
  F_ProcessarContabilizacaoInconsistencia = CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
  TF_ProcessarContabilizacaoInconsistencia& viewer = *F_ProcessarContabilizacaoInconsistencia;
  viewer.Q_Inconsistencia->close();
  viewer.Q_Inconsistencia->open();
  if (viewer.Q_Inconsistencia->recordCount() > 0) Dialogs::current().showModal(&viewer);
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
