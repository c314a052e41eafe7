// Numbers, amounts and CSV dates as the user's language writes them. Portuguese is the text
// the library always wrote: the old pt-BR amount (QLocale pt_BR, two decimals, "-0,00"
// folded into "0,00") is the reference for every sample.
#include "LanguageTranslation.h"
#include "UserLocale.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvo;

namespace {

constexpr int kPt = Languages::kPortuguese, kEs = Languages::kSpanish, kEn = Languages::kEnglish;

struct AmountCase {
  double value;
  const char* pt;
  const char* es;
  const char* en;
  const char* csvPt;
  const char* csvEn;
};

const AmountCase kAmounts[] = {
    {6770, "6.770,00", "6.770,00", "6,770.00", "6770,00", "6770.00"},
    {0, "0,00", "0,00", "0.00", "0,00", "0.00"},
    {-0.004, "0,00", "0,00", "0.00", "0,00", "0.00"},
    {0.5, "0,50", "0,50", "0.50", "0,50", "0.50"},
    {-1180.5, "-1.180,50", "-1.180,50", "-1,180.50", "-1180,50", "-1180.50"},
    {999.995, "1.000,00", "1.000,00", "1,000.00", "1000,00", "1000.00"},
    {11345670, "11.345.670,00", "11.345.670,00", "11,345,670.00", "11345670,00", "11345670.00"},
    {150074.75, "150.074,75", "150.074,75", "150,074.75", "150074,75", "150074.75"},
};

TEST(UserLocale, AmountsInEachLanguageAndPortugueseAsItAlwaysWas) {
  const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
  for (const AmountCase& c : kAmounts) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(UserLocale::amount(c.value, kPt), QString::fromUtf8(c.pt));
    EXPECT_EQ(UserLocale::amount(c.value, kEs), QString::fromUtf8(c.es));
    EXPECT_EQ(UserLocale::amount(c.value, kEn), QString::fromUtf8(c.en));
    EXPECT_EQ(UserLocale::csvAmount(c.value, kPt), QString::fromUtf8(c.csvPt));
    EXPECT_EQ(UserLocale::csvAmount(c.value, kEs), QString::fromUtf8(c.csvPt));
    EXPECT_EQ(UserLocale::csvAmount(c.value, kEn), QString::fromUtf8(c.csvEn));
    const double cents = std::round(c.value * 100);
    EXPECT_EQ(UserLocale::amount(c.value, kPt), brazil.toString(cents == 0 ? 0.0 : cents / 100, 'f', 2));
  }
}

// Found by fuzzing the history text: an amount past 63 bits of cents was negated as LLONG_MIN.
TEST(UserLocale, AmountsBeyondWholeCentsArePlainFigures) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char *pt, *en;
  } cases[] = {{1e20, "100000000000000000000,00", "100000000000000000000.00"},
               {-9.3e16, "-93000000000000000,00", "-93000000000000000.00"},
               {inf, "inf", "inf"},
               {-inf, "-inf", "-inf"},
               {std::numeric_limits<double>::quiet_NaN(), "nan", "nan"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pt);
    EXPECT_EQ(UserLocale::amount(c.value, kPt), QString::fromUtf8(c.pt));
    EXPECT_EQ(UserLocale::amount(c.value, kEn), QString::fromUtf8(c.en));
    EXPECT_EQ(UserLocale::csvAmount(c.value, kEn), QString::fromUtf8(c.en));
  }
  EXPECT_EQ(UserLocale::amount(8.9e16, kEn), QStringLiteral("89,000,000,000,000,000.00"));
}

TEST(UserLocale, CountsGroupThousandsInEachLanguage) {
  const struct {
    qint64 n;
    const char *pt, *en;
  } counts[] = {{0, "0", "0"}, {999, "999", "999"}, {1500, "1.500", "1,500"}, {-1234567, "-1.234.567", "-1,234,567"}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(UserLocale::count(c.n, kPt), QString::fromLatin1(c.pt));
    EXPECT_EQ(UserLocale::count(c.n, kEs), QString::fromLatin1(c.pt));
    EXPECT_EQ(UserLocale::count(c.n, kEn), QString::fromLatin1(c.en));
  }
}

TEST(UserLocale, CsvDatesAreIsoOutsidePortuguese) {
  const QDate march12(2025, 3, 12);
  EXPECT_EQ(UserLocale::csvDate(march12, kPt), QStringLiteral("12/03/2025"));
  EXPECT_EQ(UserLocale::csvDate(march12, kEs), QStringLiteral("2025-03-12"));
  EXPECT_EQ(UserLocale::csvDate(march12, kEn), QStringLiteral("2025-03-12"));
  EXPECT_EQ(UserLocale::csvDate(QDate(), kEn), QString());
}

// The formats without a language argument follow the translation last applied.
TEST(UserLocale, TheAppliedLanguageChoosesTheFormats) {
  int argc = 1;
  char name[] = "user_locale_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  EXPECT_EQ(UserLocale::amount(6770), QStringLiteral("6.770,00"));
  {
    LanguageTranslation translation;
    translation.apply(kEn);
    EXPECT_EQ(UserLocale::amount(6770), QStringLiteral("6,770.00"));
    EXPECT_EQ(UserLocale::csvDate(QDateTime(QDate(2025, 3, 12), QTime(0, 0))), QStringLiteral("2025-03-12"));
    EXPECT_EQ(UserLocale::csvDate(QDateTime(QDate(2025, 3, 12), QTime(14, 5, 9))),
              QStringLiteral("2025-03-12 14:05:09"));
    EXPECT_EQ(UserLocale::locale().monthName(3), QStringLiteral("March"));
    translation.apply(kEs);
    EXPECT_EQ(UserLocale::amount(6770), QStringLiteral("6.770,00"));
    EXPECT_EQ(UserLocale::locale().monthName(3), QStringLiteral("marzo"));
    translation.apply(kPt);
    EXPECT_EQ(UserLocale::csvDate(QDateTime(QDate(2025, 3, 12), QTime(0, 0))), QStringLiteral("12/03/2025"));
    translation.apply(kEn);
  }
  // Gone with the translation: back to Portuguese.
  EXPECT_EQ(UserLocale::amount(6770), QStringLiteral("6.770,00"));
  EXPECT_EQ(UserLocale::locale().monthName(3), QStringLiteral("março"));
}

}  // namespace
