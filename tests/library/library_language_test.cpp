// The handed-over LANGUAGE as a host sees it: after DBSync the posting window, its tool bar
// and Qt's own texts read in that language; LANGUAGE 1 (or none) is exactly the Portuguese
// of the window's description, and a later hand-over changes the language of an open window.
#include "LibraryHostFixture.h"
#include "QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QWidget>

namespace tarvo::test {
namespace {

struct LanguageCase {
  const char* handedOver;  // the LANGUAGE row; nullptr: no row
  QStringList texts;       // title, then the controls of kControls in order
  QString qtYes;           // Qt's own "&Yes" (QPlatformTheme)
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "LANGUAGE " << (c.handedOver ? c.handedOver : "none"); }

// (object name, property) of the texts compared, after the title.
const std::pair<const char*, const char*> kControls[] = {
    {"b_processar", "text"}, {"b_processar", "toolTip"}, {"b_inconsitencia", "text"}, {"b_inconsitencia", "toolTip"},
    {"Label1", "text"},      {"Label2", "text"},         {"Label21", "text"},         {"Label3", "text"},
    {"B_Sair", "text"},      {"B_Sair", "toolTip"},
};

const QStringList kPortuguese = {"Processar Contabilização",
                                 "&Processar",
                                 "Processar a contabilização",
                                 "&Inconsistências",
                                 "Verificar inconsistências",
                                 "Empresa",
                                 "Filial",
                                 "Período",
                                 "Origem",
                                 "&Sair",
                                 "Fechar a tela"};
const QStringList kSpanish = {"Procesar Contabilización",
                              "&Procesar",
                              "Procesar la contabilización",
                              "&Inconsistencias",
                              "Verificar inconsistencias",
                              "Empresa",
                              "Sucursal",
                              "Período",
                              "Origen",
                              "&Salir",
                              "Cerrar la pantalla"};
const QStringList kEnglish = {"Process Postings",
                              "&Process",
                              "Process the postings",
                              "&Inconsistencies",
                              "Check inconsistencies",
                              "Company",
                              "Branch",
                              "Period",
                              "Origin",
                              "E&xit",
                              "Close the window"};

QWidget* postingWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && QLatin1String(w->metaObject()->className()) == "tarvo::TF_ProcessarContabilizacao") return w;
  return nullptr;
}

QStringList textsOf(QWidget* window) {
  QStringList texts{window->windowTitle()};
  for (const auto& [name, property] : kControls) {
    QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(name));
    texts << (control ? control->property(property).toString() : QStringLiteral("<no %1>").arg(name));
  }
  return texts;
}

class LibraryLanguage : public LibraryHostFixture, public testing::WithParamInterface<LanguageCase> {};

TEST_P(LibraryLanguage, ThePostingWindowReadsInTheHandedOverLanguage) {
  const LanguageCase& c = GetParam();
  if (c.handedOver) writeHandOver({{"LANGUAGE", c.handedOver}});
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = postingWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(textsOf(window), c.texts);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), c.qtYes) << "Qt's own texts";
}

INSTANTIATE_TEST_SUITE_P(Languages, LibraryLanguage,
                         testing::Values(LanguageCase{nullptr, kPortuguese, "&Sim"},
                                         LanguageCase{"1", kPortuguese, "&Sim"},
                                         LanguageCase{"2", kSpanish, QString::fromUtf8("&Sí")},
                                         LanguageCase{"3", kEnglish, "&Yes"},
                                         // Not a language the library knows: the texts as they are.
                                         LanguageCase{"7", kPortuguese, "&Sim"}));

using LibraryLanguageChange = LibraryHostFixture;

TEST_F(LibraryLanguageChange, ANewHandOverChangesTheLanguageOfAnOpenWindow) {
  writeHandOver({{"LANGUAGE", "2"}});
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  QWidget* window = postingWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(textsOf(window), kSpanish);
  writeHandOver({{"LANGUAGE", "3"}});
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_EQ(textsOf(window), kEnglish) << "changed before DBSync returned";
  // No LANGUAGE row: back to 1, the Portuguese texts.
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_EQ(textsOf(window), kPortuguese);
}

}  // namespace
}  // namespace tarvo::test
