// Every window reads in the handed-over language: each text it shows is one of the texts the
// code writes through tr() (LANGUAGE 1: exactly that Portuguese text), and the Spanish and
// English files translate every one of them (LANGUAGE 2, 3). Windows that live across a
// change of language (the posting window, the error dialog, the search dialogs) read the same
// as windows made in the new language.
#include "ApplicationContext.h"
#include "Database.h"
#include "StatementProgressDialog.h"
#include "TF_Erro.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaGlobal5Report.h"
#include "TF_ProcessarContabilizacao.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "WindowTexts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tarvo;

namespace {

struct WindowKind {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> create;
  QStringList dataWidgets;  // boxes and grids that show rows of the database
  bool livesAcrossLanguages;
};

void PrintTo(const WindowKind& kind, std::ostream* os) { *os << kind.name; }

const QStringList kSearchData = {"ComboBox1", "Word_Search", "DBGrid1", "cxGrid1"};

const WindowKind kWindows[] = {
    {"posting window",
     []() -> std::unique_ptr<QWidget> { return CreateForm<TF_ProcessarContabilizacao>(); },
     {"DBLookupComboBox1", "DBLookupComboBox2", "DBLookupComboBox3", "AdrockDateTimeEdit1", "AdrockDateTimeEdit2"},
     true},
    {"inconsistency viewer",
     []() -> std::unique_ptr<QWidget> { return CreateForm<TF_ProcessarContabilizacaoInconsistencia>(); },
     {},
     false},
    {"structure validation",
     []() -> std::unique_ptr<QWidget> { return CreateForm<TF_ValidacaoEstruturaPlanoContas>(1.0); },
     {},
     false},
    {"progress window",
     [] { return std::unique_ptr<QWidget>(std::make_unique<StatementProgressDialog>()); },
     {},
     false},
    {"error dialog", [] { return std::unique_ptr<QWidget>(std::make_unique<TF_Erro>()); }, {"Memo1"}, true},
    {"F_PesquisaGlobal", [] { return std::unique_ptr<QWidget>(std::make_unique<TF_PesquisaGlobal>()); }, kSearchData,
     true},
    {"F_PesquisaGlobal2", [] { return std::unique_ptr<QWidget>(std::make_unique<TF_PesquisaGlobal2>()); }, kSearchData,
     true},
    {"F_PesquisaGlobal5", [] { return std::unique_ptr<QWidget>(std::make_unique<TF_PesquisaGlobal5>()); }, kSearchData,
     true},
    {"F_PesquisaGlobal5Report", [] { return std::unique_ptr<QWidget>(std::make_unique<TF_PesquisaGlobal5Report>()); },
     kSearchData, true},
};

const test::LinguistFile& linguistFile(int language) {
  static const test::LinguistFile spanish(QString::fromUtf8(test::kSourceDir) + "/translations/tarvoctb_es.ts");
  static const test::LinguistFile english(QString::fromUtf8(test::kSourceDir) + "/translations/tarvoctb_en.ts");
  return language == 2 ? spanish : english;
}

class WindowLanguages : public testing::TestWithParam<WindowKind> {
protected:
  void SetUp() override {
    conn_ = test::connectRaw();
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    db_->adopt(conn_.get());
    ASSERT_GT(linguistFile(2).size(), 0);
    ASSERT_GT(linguistFile(3).size(), 0);
  }
  void TearDown() override {
    ApplicationContext::release();
    db_.reset();
  }

  static void setLanguage(int language) { ApplicationContext::instance().setLanguage(language); }

  QList<test::ShownText> textsOfANewWindow(int language) {
    setLanguage(language);
    std::unique_ptr<QWidget> window = GetParam().create();
    return test::shownTexts(window.get(), GetParam().dataWidgets);
  }

  test::PgConnPtr conn_;
  std::unique_ptr<Database> db_;
};

TEST_P(WindowLanguages, PortugueseIsExactlyTheCodesTextsAndEachHasItsTranslations) {
  const QList<test::ShownText> portuguese = textsOfANewWindow(1);
  ASSERT_FALSE(portuguese.isEmpty());
  for (const test::ShownText& t : portuguese) {
    SCOPED_TRACE(t.where.toStdString());
    // A text the code did not write through tr() has no source in the files.
    EXPECT_TRUE(linguistFile(2).translationOf(t.text).has_value()) << "not translatable: " << t.text.toStdString();
  }
  for (int language : {2, 3}) {
    SCOPED_TRACE(language);
    const QList<test::ShownText> translated = textsOfANewWindow(language);
    ASSERT_EQ(translated.size(), portuguese.size());
    for (qsizetype i = 0; i < portuguese.size(); ++i) {
      SCOPED_TRACE(portuguese[i].where.toStdString());
      ASSERT_EQ(translated[i].where, portuguese[i].where);
      const std::optional<QString> expected = linguistFile(language).translationOf(portuguese[i].text);
      ASSERT_TRUE(expected.has_value()) << portuguese[i].text.toStdString();
      EXPECT_EQ(translated[i].text, *expected) << "Portuguese: " << portuguese[i].text.toStdString();
    }
  }
}

// Only the windows that outlive a call of the library; the others are made and gone within one.
class LongLivedWindowLanguages : public WindowLanguages {};

TEST_P(LongLivedWindowLanguages, AnOpenWindowTakesANewLanguageAndGivesItBack) {
  const QList<test::ShownText> portuguese = textsOfANewWindow(1);
  setLanguage(1);
  std::unique_ptr<QWidget> window = GetParam().create();
  for (int language : {2, 3, 1}) {
    SCOPED_TRACE(language);
    const QList<test::ShownText> fresh = textsOfANewWindow(language);
    setLanguage(language);
    EXPECT_EQ(test::shownTexts(window.get(), GetParam().dataWidgets), fresh);
  }
  EXPECT_EQ(test::shownTexts(window.get(), GetParam().dataWidgets), portuguese);
}

std::string windowName(const testing::TestParamInfo<WindowKind>& info) {
  QString name = QString::fromLatin1(info.param.name);
  name.replace(u' ', u'_');
  return name.toStdString();
}

std::vector<WindowKind> longLivedWindows() {
  std::vector<WindowKind> kinds;
  for (const WindowKind& kind : kWindows)
    if (kind.livesAcrossLanguages) kinds.push_back(kind);
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowLanguages, testing::ValuesIn(kWindows), windowName);
INSTANTIATE_TEST_SUITE_P(Windows, LongLivedWindowLanguages, testing::ValuesIn(longLivedWindows()), windowName);

}  // namespace
