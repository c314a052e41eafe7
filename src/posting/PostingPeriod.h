#pragma once
#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <optional>

namespace tarvo {

// The rule for a posting period, shared by the run, the recorded run and the batch command:
// both dates present and valid first, then the start not after the end.
class PostingPeriod {
  Q_DECLARE_TR_FUNCTIONS(PostingPeriod)

public:
  enum class Problem { None, Missing, StartAfterEnd };

  // An absent or invalid date is Missing.
  static Problem check(const std::optional<QDate>& start, const std::optional<QDate>& end);
  // What the user reads for a problem; empty for None.
  static QString message(Problem problem);
};

}
