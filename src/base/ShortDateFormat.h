#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace tarvo {

// The library's short date format "dd/mm/yyyy": every conversion between dates and text
// uses it, in the data layer as in the windows.
class ShortDateFormat {
public:
  static QString pattern() { return QStringLiteral("dd/MM/yyyy"); }  // Qt's notation
  static QString dateTimePattern() { return QStringLiteral("dd/MM/yyyy HH:mm:ss"); }

  static QString format(const QDate& date);  // invalid date: ""
  // The time is left out at midnight, as a date-time column holding a date shows.
  static QString format(const QDateTime& dateTime);
  static QDate parse(const QString& text);  // invalid text: invalid date
};

}
