// The references to the long-lived windows: made by the first read, as what the reader gets
// from then on; a window assigned by hand stays exactly that one.
#include "ApplicationContext.h"
#include "LongLived.h"
#include "TF_Erro.h"
#include "TF_PesquisaGlobal5.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tarvo;

namespace {

struct ContextRelease {
  ~ContextRelease() { ApplicationContext::release(); }
};

int windowsNamed(const QString& name) {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) ++n;
  return n;
}

LongLived<TF_PesquisaGlobal5> searchReference;
int searchesMade = 0;

TF_PesquisaGlobal5* makeSearch() {
  ++searchesMade;
  return ApplicationContext::instance().own(new TF_PesquisaGlobal5());
}

TEST(LongLived, TheFirstReadMakesTheWindowAndEveryLaterReadGetsThatOne) {
  ContextRelease cleanup;
  ApplicationContext::instance();
  searchesMade = 0;
  searchReference.makeOnFirstRead(&makeSearch);
  EXPECT_TRUE(searchReference.pending());
  EXPECT_EQ(searchReference.made(), nullptr);
  EXPECT_EQ(windowsNamed(QStringLiteral("F_PesquisaGlobal5")), 0) << "nothing is made before the read";

  TF_PesquisaGlobal5* first = searchReference;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(searchesMade, 1);
  EXPECT_EQ(first->objectName(), QStringLiteral("F_PesquisaGlobal5"));
  EXPECT_EQ(windowsNamed(QStringLiteral("F_PesquisaGlobal5")), 1);
  EXPECT_EQ(searchReference.operator->(), first);
  EXPECT_EQ(static_cast<TF_PesquisaGlobal5*>(searchReference), first);
  EXPECT_EQ(searchReference.made(), first);
  EXPECT_FALSE(searchReference.pending());
  EXPECT_EQ(searchesMade, 1) << "made once";

  // Owned by the context as the windows made at load were: its release frees it.
  QPointer<TF_PesquisaGlobal5> watched(first);
  EXPECT_EQ(searchReference.take(), first);
  EXPECT_EQ(searchReference.get(), nullptr);
  ApplicationContext::release();
  EXPECT_TRUE(watched.isNull());
}

TEST(LongLived, TakingAReferenceNeverReadMakesNothing) {
  ContextRelease cleanup;
  ApplicationContext::instance();
  searchesMade = 0;
  searchReference.makeOnFirstRead(&makeSearch);
  EXPECT_EQ(searchReference.take(), nullptr);
  EXPECT_FALSE(searchReference.pending());
  EXPECT_EQ(searchReference.get(), nullptr) << "the maker went with the take";
  EXPECT_EQ(searchesMade, 0);
  EXPECT_EQ(windowsNamed(QStringLiteral("F_PesquisaGlobal5")), 0);
}

TEST(LongLived, AnAssignedWindowOrNullReplacesTheMaker) {
  ContextRelease cleanup;
  ApplicationContext::instance();
  searchesMade = 0;
  TF_PesquisaGlobal5 own;
  searchReference.makeOnFirstRead(&makeSearch);
  searchReference = &own;
  EXPECT_EQ(static_cast<TF_PesquisaGlobal5*>(searchReference), &own);
  searchReference.makeOnFirstRead(&makeSearch);  // a window is there: it stays
  EXPECT_EQ(static_cast<TF_PesquisaGlobal5*>(searchReference), &own);
  searchReference = nullptr;
  EXPECT_EQ(static_cast<TF_PesquisaGlobal5*>(searchReference), nullptr);
  EXPECT_FALSE(searchReference);
  EXPECT_EQ(searchesMade, 0);
}

// The error dialog's case: a failure reported while the dialog is being made reads the
// reference from inside its maker.
LongLived<TF_Erro> errorReference;
int errorAttempts = 0;
bool readInsideTheMaker = false;
TF_Erro* seenInsideTheMaker = nullptr;

TF_Erro* makeErrorDialogFailingOnce() {
  ++errorAttempts;
  readInsideTheMaker = true;
  seenInsideTheMaker = errorReference;
  if (errorAttempts == 1) throw std::runtime_error("first attempt fails");
  return ApplicationContext::instance().own(new TF_Erro());
}

TEST(LongLived, AReadWhileTheWindowIsMadeSeesNoneAndAFailedMakerIsTriedAgain) {
  ContextRelease cleanup;
  ApplicationContext::instance();
  errorReference.makeOnFirstRead(&makeErrorDialogFailingOnce);
  EXPECT_THROW(static_cast<void>(errorReference.get()), std::runtime_error);
  EXPECT_TRUE(readInsideTheMaker);
  EXPECT_EQ(seenInsideTheMaker, nullptr);
  EXPECT_TRUE(errorReference.pending()) << "still to be made";

  seenInsideTheMaker = reinterpret_cast<TF_Erro*>(1);
  TF_Erro* dialog = errorReference;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(errorAttempts, 2);
  EXPECT_EQ(seenInsideTheMaker, nullptr) << "the read inside the second attempt saw none either";
  EXPECT_EQ(static_cast<TF_Erro*>(errorReference), dialog);
  delete errorReference.take();
}

// Made after the hand-over set the language, a window reads in it from the start.
TEST(LongLived, AWindowMadeAfterALanguageChangeReadsInThatLanguage) {
  ContextRelease cleanup;
  ApplicationContext& context = ApplicationContext::instance();
  errorAttempts = 1;  // the maker's failing attempt is behind it
  errorReference.makeOnFirstRead(&makeErrorDialogFailingOnce);
  context.setLanguage(3);
  TF_Erro* dialog = errorReference;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Message"));
  delete errorReference.take();
}

}  // namespace
