#pragma once
#include "BandedReport.h"
#include "EntryTotals.h"

#include <QCoreApplication>
#include <QString>
#include <functional>

namespace tarvo {

class EcdChecks;
class Query;

// The printed preview of a simulation, in the findings report's band layout (BandedReport):
// one detail band per account with its debits, credits and net, the grand totals with the
// entry lines and the number of unbalanced journal entries, then those entries one a band,
// then the bookkeeping checks, one band each with the entries each found under it.
class PreviewReport : public BandedReport {
  Q_DECLARE_TR_FUNCTIONS(PreviewReport)

public:
  // Reads open queries from their first row to their last without moving their cursors:
  // `accounts` with the columns of GeneratedEntryTotals::accountColumns(), `unbalanced`
  // (none, or closed: no list) with those of GeneratedEntryTotals::unbalancedColumns().
  PreviewReport(const Query& accounts, const Query* unbalanced, const EntryTotals& totals);
  ~PreviewReport() override;

  // Runs before the first page is drawn (the viewer copies its heading texts here).
  std::function<void(PreviewReport&)> beforePrint;
  // The bookkeeping checks printed after the entries ("Pré-validação ECD"); none: no section.
  const EcdChecks* ecdChecks = nullptr;

  // Why the report cannot be drawn legibly here, in Portuguese; empty when it can.
  static QString fontProblem();
  static QString fontProblem(const FontCheck& check);  // what a check's failure means here

protected:
  QString title() const override;
  QList<Caption> captions() const override;
  QString fontProblemText() const override { return fontProblem(); }
  void beforePrinting() override;
  bool hasBands() const override { return true; }
  bool placeBands(Pages& pages) const override;

private:
  bool placeEcdChecks(Pages& pages, double band) const;

  const Query& accounts_;
  const Query* unbalanced_;
  EntryTotals totals_;
};

}  // namespace tarvo
