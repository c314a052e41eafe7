#pragma once
#include "PostingPeriod.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tarvo {

// What a posting run or simulation works on, as the posting window (or a batch command)
// holds it at the moment the operation needs it.
struct PostingSelection {
  double companyCode = 0;          // CODIGO_EMPRESA; read from a real list row, never a stand-in
  QString companyText;             // the company as shown ("01-Comercial Tarvo Ltda"), for headings
  double branchKey = 0;            // 0 all branches, 1 head office, else ID_FILIAL + 1
  double origin = 0;               // 0 all origins, else ID_ORIGEM
  std::optional<QDate> startDate;  // none: the editor is empty
  std::optional<QDate> endDate;

  PostingPeriod::Problem periodProblem() const { return PostingPeriod::check(startDate, endDate); }
};

}
