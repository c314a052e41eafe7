#pragma once
#include <QString>
#include <memory>

namespace tarvo {

class PostingPreview;

// The findings viewer over the inconsistency table, created for one use and released
// after it (the owner's unique_ptr). The window shows TF_ProcessarContabilizacaoInconsistencia;
// a batch command may print or export instead.
class FindingsViewer {
public:
  virtual ~FindingsViewer() = default;

  // Closes and reopens the viewer's query over the inconsistency table and sets its two
  // heading texts (company, and the period as "dd/mm/yyyy a dd/mm/yyyy").
  virtual void reload(const QString& empresaContabil, const QString& periodoContabil) = 0;
  // Rows the last reload read.
  virtual int rowCount() const = 0;
  // Shows the findings; returns when the user is done with them.
  virtual void show() = 0;
  // The simulation's preview of what it generated, given before show(); the viewer keeps it
  // as long as it needs it. A viewer that shows none (the command reports it from the run's
  // result) ignores it.
  virtual void setPreview(std::shared_ptr<const PostingPreview> preview) { (void)preview; }
};

}
