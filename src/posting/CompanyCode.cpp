#include "CompanyCode.h"

#include <QLatin1Char>

namespace tarvo {

QString CompanyCode::text(double code) {
  return QStringLiteral("%1").arg(qint64(code), 2, 10, QLatin1Char('0'));
}

QString CompanyCode::sqlText(const QString& column) {
  return QStringLiteral("to_char(%1,'FM9999999999999900')").arg(column);
}

}
