#pragma once
#include "LongLived.h"
#include "TPesquisaGlobalBase.h"

namespace tarvo {

// The wide member of the search family: as TF_PesquisaGlobal5 without the initial
// ordering, the ROWID column and the automatic confirmation; "&Pesquisar" sits on the
// search panel and the operators start with "Contendo".
class TF_PesquisaGlobal2 : public TPesquisaGlobalBase {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

  QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

protected:
  void B_PesquisaClick();
  void runSearch() override { B_PesquisaClick(); }
  void showEvent(QShowEvent* event) override;
};

extern LongLived<TF_PesquisaGlobal2> F_PesquisaGlobal2;

}
