#include "CompanyCode.h"

#include <cmath>

namespace tarvo {

QString CompanyCode::text(double code) {
  // Written from the double itself: a code read from a damaged record may lie beyond any
  // integer type (or be no number at all), and converting it would be undefined.
  if (!std::isfinite(code)) return QString::number(code);
  // + 0.0 turns the -0 of a small negative fraction into 0.
  const QString digits = QString::number(std::trunc(code) + 0.0, 'f', 0);
  return digits.size() < 2 ? digits.rightJustified(2, u'0') : digits;
}

QString CompanyCode::sqlText(const QString& column) {
  return QStringLiteral("to_char(%1,'FM9999999999999900')").arg(column);
}

}
