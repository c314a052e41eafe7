#pragma once
#include "FindingsViewer.h"

#include <memory>

namespace tarvo {

class TF_ProcessarContabilizacaoInconsistencia;

// The findings viewer as the posting window shows it: TF_ProcessarContabilizacaoInconsistencia,
// created with this object, shown modally through the dialogs service and released with it.
class InconsistencyViewerWindow : public FindingsViewer {
public:
  InconsistencyViewerWindow();
  ~InconsistencyViewerWindow() override;

  void reload(const QString& empresaContabil, const QString& periodoContabil) override;
  int rowCount() const override;
  void setPreview(std::shared_ptr<const PostingPreview> preview) override;
  void show() override;

private:
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> form_;
};

}
