#include "InconsistencyViewerWindow.h"

#include "TF_Single_Form5.h"
#include "Dialogs.h"
#include "Query.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

namespace tarvo {

InconsistencyViewerWindow::InconsistencyViewerWindow() : form_(CreateForm<TF_ProcessarContabilizacaoInconsistencia>()) {
  F_ProcessarContabilizacaoInconsistencia = form_.get();
}

InconsistencyViewerWindow::~InconsistencyViewerWindow() {
  if (F_ProcessarContabilizacaoInconsistencia == form_.get()) F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void InconsistencyViewerWindow::reload(const QString& empresaContabil, const QString& periodoContabil) {
  form_->reopen();
  form_->sEmpresaContabil = empresaContabil;
  form_->sPeriodoContabil = periodoContabil;
}

int InconsistencyViewerWindow::rowCount() const { return form_->rowCount(); }

void InconsistencyViewerWindow::setPreview(std::shared_ptr<const PostingPreview> preview) {
  form_->setPreview(std::move(preview));
}

void InconsistencyViewerWindow::show() { Dialogs::current().showModal(form_.get()); }

}
