#pragma once
#include <QLocale>
#include <QString>
#include <cmath>

namespace tarvo {

// The locale users read, whatever the system's: Brazilian Portuguese. Counts shown to them
// group thousands with a dot ("1.500"); the calendars name months and days in Portuguese
// and start the week on Sunday.
class BrazilianLocale {
public:
  static QLocale locale() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }
  static QString count(qint64 n) { return locale().toString(n); }
  // Money: two decimals after a comma, thousands grouped with a dot ("1.180,50"); a value
  // that rounds to nothing is "0,00", never "-0,00".
  static QString amount(double value) {
    const double cents = std::round(value * 100);
    return locale().toString(cents == 0 ? 0.0 : cents / 100, 'f', 2);
  }
};

}
