#pragma once
#include "LongLived.h"
#include "TPesquisaGlobalBase.h"

namespace tarvo {

// The search dialog of the ERP: the caller's SELECT in a grid, narrowed by a search,
// ordered by a title click; returns one column of the confirmed row (null on cancel). A
// search that finds exactly one row confirms it at once. A ROWID column stays hidden.
class TF_PesquisaGlobal5 : public TPesquisaGlobalBase {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

  QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                const QString& OrderField = QString());

protected:
  void B_LocalizaClick();
  void QueryAfterOpen();
  void runSearch() override { B_LocalizaClick(); }
  void afterOpen() override { QueryAfterOpen(); }
  void showEvent(QShowEvent* event) override;
};

extern LongLived<TF_PesquisaGlobal5> F_PesquisaGlobal5;

}
