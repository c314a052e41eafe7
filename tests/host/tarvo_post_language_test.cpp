// tarvo-post in the language asked for: --language N, else LC_ALL, LC_MESSAGES or LANG of
// its environment (es* Spanish, en* English, anything else Portuguese); the option wins.
// Every line of the help a person reads is translated, so an option added without its
// translation fails here.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Ran {
  int exitCode = -1;
  QString out, err;
};

// A bare environment: only the variables of the case choose the language.
Ran runPost(const QStringList& args, const QList<std::pair<QString, QString>>& variables = {}) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  env.insert(QStringLiteral("PGHOST"), QStringLiteral("/nonexistent"));
  for (const auto& [name, value] : variables) env.insert(name, value);
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TARVO_POST_EXE), args);
  Ran r;
  if (!p.waitForFinished(30000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString firstLine(const QString& text) { return text.section(u'\n', 0, 0); }

struct LanguageCase {
  const char* name;
  QStringList args;
  QList<std::pair<QString, QString>> environment;
  const char* usage;  // the help's first word
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class TarvoPostLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(TarvoPostLanguage, TheHelpIsInTheLanguageAskedFor) {
  const LanguageCase& c = GetParam();
  const Ran help = runPost(c.args + QStringList{QStringLiteral("--help")}, c.environment);
  ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
  EXPECT_TRUE(help.out.startsWith(QString::fromUtf8(c.usage) + u' ')) << firstLine(help.out).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TarvoPostLanguage,
    testing::Values(
        LanguageCase{"nothing", {}, {}, "Uso:"}, LanguageCase{"C", {}, {{"LANG", "C.UTF-8"}}, "Uso:"},
        LanguageCase{"pt_BR", {}, {{"LANG", "pt_BR.UTF-8"}}, "Uso:"},
        LanguageCase{"LANG es", {}, {{"LANG", "es_AR.UTF-8"}}, "Uso:"},
        LanguageCase{"LANG en", {}, {{"LANG", "en_US.UTF-8"}}, "Usage:"},
        LanguageCase{
            "LC_MESSAGES before LANG", {}, {{"LANG", "pt_BR.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "Usage:"},
        LanguageCase{"LC_ALL before both", {}, {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "pt_BR.UTF-8"}}, "Uso:"},
        LanguageCase{"option 3", {"--language", "3"}, {}, "Usage:"},
        LanguageCase{"option wins over LANG", {"--language=1"}, {{"LANG", "en_US.UTF-8"}}, "Uso:"},
        LanguageCase{"option 2 over LC_ALL", {"--language", "2"}, {{"LC_ALL", "en_US.UTF-8"}}, "Uso:"}),
    [](const testing::TestParamInfo<LanguageCase>& info) {
      return QString::fromLatin1(info.param.name).replace(QRegularExpression("[^A-Za-z0-9]"), "_").toStdString();
    });

// "Uso:" reads the same in Spanish: the options' words tell the languages apart.
TEST(TarvoPostLanguage, SpanishAndEnglishHelpsSayTheirOwnWords) {
  const Ran spanish = runPost({QStringLiteral("--language"), QStringLiteral("2"), QStringLiteral("--help")});
  EXPECT_TRUE(spanish.out.contains(QString::fromUtf8("Códigos de salida:"))) << spanish.out.toStdString();
  EXPECT_TRUE(spanish.out.contains(QString::fromUtf8("fecha inicial, dd/mm/aaaa o aaaa-mm-dd (obligatoria)")));
  const Ran english = runPost({QStringLiteral("--language"), QStringLiteral("3"), QStringLiteral("--help")});
  EXPECT_TRUE(english.out.contains(QStringLiteral("Exit codes:"))) << english.out.toStdString();
  EXPECT_TRUE(english.out.contains(QStringLiteral("start date, dd/mm/yyyy or yyyy-mm-dd (required)")));
}

// A line with words of a language (not only option names, values and the program's name).
bool hasWords(QString line) {
  static const QRegularExpression notWords(QStringLiteral("--[a-z-]+|tarvo-post|[A-Z_*]{2,}"));
  static const QRegularExpression word(QStringLiteral("[a-zà-ÿ]{3,}"));
  return line.remove(notWords).contains(word);
}

TEST(TarvoPostLanguage, EveryLineOfTheHelpIsTranslatedUpToTheExample) {
  const QStringList portuguese = runPost({QStringLiteral("--help")}).out.split(u'\n');
  ASSERT_GT(portuguese.size(), 20);
  for (const char* language : {"2", "3"}) {
    SCOPED_TRACE(language);
    const Ran help = runPost({QStringLiteral("--language"), QString::fromLatin1(language), QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0);
    const QStringList translated = help.out.split(u'\n');
    EXPECT_EQ(translated.size(), portuguese.size()) << "the same lines, one for one";
    int checked = 0;
    for (const QString& line : portuguese) {
      if (line.startsWith(QLatin1String("Exemplo"))) break;  // then the commands, in no language
      if (!hasWords(line)) continue;
      ++checked;
      EXPECT_FALSE(translated.contains(line)) << "untranslated: " << line.toStdString();
    }
    EXPECT_GT(checked, 20);
  }
}

TEST(TarvoPostLanguage, RefusalsAreInTheLanguageAndABadLanguageIsRefused) {
  const Ran spanish = runPost({QStringLiteral("--language"), QStringLiteral("2"), QStringLiteral("--bogus")});
  EXPECT_EQ(spanish.exitCode, 2);
  EXPECT_EQ(spanish.err, QString::fromUtf8("tarvo-post: Opción desconocida: \"--bogus\". Use --help para ver las "
                                           "opciones.\nUse tarvo-post --help para ver las opciones.\n"));
  const Ran english = runPost({QStringLiteral("--company"), QStringLiteral("1")}, {{"LANG", "en_US.UTF-8"}});
  EXPECT_EQ(english.exitCode, 2);
  EXPECT_TRUE(english.err.startsWith(QStringLiteral("tarvo-post: Give the period (--from and --to).\n")))
      << english.err.toStdString();
  for (const char* bad : {"0", "4", "es", ""}) {
    SCOPED_TRACE(bad);
    const Ran refused = runPost({QStringLiteral("--language"), QString::fromLatin1(bad), QStringLiteral("--help")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("tarvo-post: Valor "))) << refused.err.toStdString();
  }
}

}  // namespace
