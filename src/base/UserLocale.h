#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarvo {

// How numbers, amounts and dates read in the language the user works in (Languages::current()):
// the one home of these formats for the windows, the reports and the command's text.
//   Portuguese  1.500   6.770,00   12/03/2025
//   Spanish     1.500   6.770,00   12/03/2025
//   English     1,500   6,770.00   12/03/2025 (the ERP's short date, as the date editors take it)
// Thousands are always grouped, four digits too (CLDR leaves "6770,00" ungrouped in Spanish).
// A value that rounds to nothing is "0,00", never "-0,00".
class UserLocale {
public:
  static QLocale locale();  // the calendar's: month and day names, first day of the week
  static QLocale locale(int language);

  static QString count(qint64 n);
  static QString count(qint64 n, int language);
  static QString amount(double value);
  static QString amount(double value, int language);
  static QString date(const QDate& date);  // invalid date: ""
  static QString dateTime(const QDateTime& dateTime);

  // Dates and amounts in a CSV file, as a spreadsheet in that language reads them: Portuguese
  // spreadsheets take dd/mm/yyyy and "1234,50"; outside Portuguese the date is ISO 8601
  // (yyyy-mm-dd), which every spreadsheet reads as the same day, and English takes "1234.50".
  // No thousands separator: a spreadsheet would read it as text.
  static QString csvDate(const QDate& date);
  static QString csvDate(const QDateTime& dateTime);
  static QString csvAmount(double value);
  static QString csvDate(const QDate& date, int language);
  static QString csvAmount(double value, int language);
};

}
