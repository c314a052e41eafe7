#include "PostingPeriod.h"

namespace tarvo {

PostingPeriod::Problem PostingPeriod::check(const std::optional<QDate>& start, const std::optional<QDate>& end) {
  if (!start || !end || !start->isValid() || !end->isValid()) return Problem::Missing;
  if (*end < *start) return Problem::StartAfterEnd;
  return Problem::None;
}

QString PostingPeriod::message(Problem problem) {
  switch (problem) {
    case Problem::Missing: return tr("Período inicial e/ou final inválido !");
    case Problem::StartAfterEnd: return tr("Período inicial não pode ser maior que o final !");
    case Problem::None: break;
  }
  return {};
}

}
