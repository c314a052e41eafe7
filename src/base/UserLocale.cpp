#include "UserLocale.h"

#include "LanguageTranslation.h"
#include "ShortDateFormat.h"

#include <cmath>

namespace tarvo {

namespace {

struct Separators {
  QChar group;
  QChar decimal;
};

Separators separatorsOf(int language) {
  if (Languages::normalised(language) == Languages::kEnglish) return {u',', u'.'};
  return {u'.', u','};
}

QString grouped(quint64 whole, QChar separator) {
  QString digits = QString::number(whole);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, separator);
  return digits;
}

// Whole cents as the totals count them (EntryTotals::cents); -0 is 0 there already.
qint64 centsOf(double value) { return std::llround(value * 100); }

QString amountText(double value, QChar group, QChar decimal) {
  const qint64 cents = centsOf(value);
  const quint64 whole = cents < 0 ? quint64(-cents) : quint64(cents);
  return QStringLiteral("%1%2%3%4")
      .arg(cents < 0 ? QStringLiteral("-") : QString(),
           group.isNull() ? QString::number(whole / 100) : grouped(whole / 100, group))
      .arg(decimal)
      .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

QLocale UserLocale::locale() { return locale(Languages::current()); }

QLocale UserLocale::locale(int language) {
  switch (Languages::normalised(language)) {
    case Languages::kSpanish: return QLocale(QLocale::Spanish, QLocale::Spain);
    case Languages::kEnglish: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
  }
}

QString UserLocale::count(qint64 n) { return count(n, Languages::current()); }

QString UserLocale::count(qint64 n, int language) {
  const QString digits = grouped(n < 0 ? quint64(0) - quint64(n) : quint64(n), separatorsOf(language).group);
  return n < 0 ? u'-' + digits : digits;
}

QString UserLocale::amount(double value) { return amount(value, Languages::current()); }

QString UserLocale::amount(double value, int language) {
  const Separators s = separatorsOf(language);
  return amountText(value, s.group, s.decimal);
}

QString UserLocale::date(const QDate& date) { return ShortDateFormat::format(date); }

QString UserLocale::dateTime(const QDateTime& dateTime) {
  return dateTime.isValid() ? dateTime.toString(ShortDateFormat::dateTimePattern()) : QString();
}

QString UserLocale::csvDate(const QDate& date) { return csvDate(date, Languages::current()); }

QString UserLocale::csvDate(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return {};
  if (Languages::normalised(Languages::current()) == Languages::kPortuguese) return ShortDateFormat::format(dateTime);
  if (dateTime.time() == QTime(0, 0)) return dateTime.date().toString(Qt::ISODate);
  return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString UserLocale::csvDate(const QDate& date, int language) {
  if (!date.isValid()) return {};
  if (Languages::normalised(language) == Languages::kPortuguese) return ShortDateFormat::format(date);
  return date.toString(Qt::ISODate);
}

QString UserLocale::csvAmount(double value) { return csvAmount(value, Languages::current()); }

QString UserLocale::csvAmount(double value, int language) {
  return amountText(value, QChar(), separatorsOf(language).decimal);
}

}  // namespace tarvo
