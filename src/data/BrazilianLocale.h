#pragma once
#include <QLocale>
#include <QString>

namespace tarvo {

// The locale users read, whatever the system's: Brazilian Portuguese. Counts shown to them
// group thousands with a dot ("1.500"); the calendars name months and days in Portuguese
// and start the week on Sunday.
class BrazilianLocale {
public:
  static QLocale locale() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }
  static QString count(qint64 n) { return locale().toString(n); }
};

}
