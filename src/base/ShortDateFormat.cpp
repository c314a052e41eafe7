#include "ShortDateFormat.h"

namespace tarvo {

QString ShortDateFormat::format(const QDate& date) { return date.isValid() ? date.toString(pattern()) : QString(); }

QString ShortDateFormat::format(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return QString();
  return dateTime.time() == QTime(0, 0) ? dateTime.toString(pattern()) : dateTime.toString(dateTimePattern());
}

QDate ShortDateFormat::parse(const QString& text) { return QDate::fromString(text.trimmed(), pattern()); }

}
