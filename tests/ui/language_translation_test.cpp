// The translations of a language as the application carries them: ours built into the
// binary, Qt's from the system; one language at a time, all gone when released.
#include "ApplicationContext.h"
#include "LanguageTranslation.h"
#include "QtDialogs.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

TEST(Languages, FromTheLocaleOfTheEnvironment) {
  const struct {
    const char* locale;
    int language;
  } cases[] = {
      {"es_ES.UTF-8", 2}, {"es_AR", 2}, {"es", 2},          {"ES_mx.utf8", 2},  {"en_US.UTF-8", 3},
      {"en_GB@euro", 3},  {"en", 3},    {"pt_BR.UTF-8", 1}, {"C.UTF-8", 1},     {"C", 1},
      {"POSIX", 1},       {"", 1},      {"eng", 1},         {"de_DE.UTF-8", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Languages::fromLocaleName(QString::fromLatin1(c.locale)), c.language) << c.locale;
  for (const auto& [given, used] :
       std::initializer_list<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {-2, 1}})
    EXPECT_EQ(Languages::normalised(given), used) << given;
}

struct TranslationCase {
  int language;
  bool own;          // our file loaded
  bool qt;           // Qt's file loaded
  const char* ours;  // the posting window's title
  const char* qts;   // Qt's "&Yes"
};

void PrintTo(const TranslationCase& c, std::ostream* os) { *os << "language " << c.language; }

class LanguageTranslationTest : public testing::TestWithParam<TranslationCase> {};

TEST_P(LanguageTranslationTest, InstallsOursAndQtsAndTakesThemAwayAgain) {
  const TranslationCase& c = GetParam();
  const auto title = [] {
    return QCoreApplication::translate("tarvo::TF_ProcessarContabilizacao", "Processar Contabilização");
  };
  const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
  {
    LanguageTranslation translation;
    translation.apply(c.language);
    EXPECT_EQ(translation.ownLoaded(), c.own);
    EXPECT_EQ(translation.qtLoaded(), c.qt);
    EXPECT_EQ(title(), QString::fromUtf8(c.ours));
    EXPECT_EQ(yes(), QString::fromUtf8(c.qts));
    // Another language replaces, never adds to, the one before.
    translation.apply(c.language == 2 ? 3 : 2);
    EXPECT_NE(title(), QString::fromUtf8("Processar Contabilização"));
    translation.apply(c.language);
    EXPECT_EQ(title(), QString::fromUtf8(c.ours));
  }
  EXPECT_EQ(title(), QString::fromUtf8("Processar Contabilização"));
  EXPECT_EQ(yes(), QStringLiteral("&Yes"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTranslationTest,
                         testing::Values(TranslationCase{1, false, true, "Processar Contabilização", "&Sim"},
                                         TranslationCase{2, true, true, "Procesar Contabilización", "&Sí"},
                                         TranslationCase{3, true, false, "Process Postings", "&Yes"}));

// The message boxes' own words follow the context's language too.
TEST(LanguageTranslation, TheContextsLanguageReachesTheMessageBoxTitles) {
  ApplicationContext& context = ApplicationContext::instance();
  EXPECT_EQ(context.language(), 1);
  EXPECT_EQ(QtDialogs::titleFor(MessageKind::Warning), "Aviso");
  context.setLanguage(3);
  EXPECT_EQ(context.language(), 3);
  EXPECT_EQ(QtDialogs::titleFor(MessageKind::Information), "Information");
  context.setLanguage(2);
  EXPECT_EQ(QtDialogs::titleFor(MessageKind::Information), QString::fromUtf8("Información"));
  ApplicationContext::release();
  EXPECT_EQ(QtDialogs::titleFor(MessageKind::Information), QString::fromUtf8("Informação"));
}

}  // namespace
