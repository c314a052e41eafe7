// The application context in a host that is not a Qt program: it makes its own
// QApplication and removes it again. This program's main creates none.
#include "ApplicationContext.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include "QtPrinters.h"
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <thread>

using namespace tarvo;

namespace {

struct ContextRelease {
  ~ContextRelease() { ApplicationContext::release(); }
};

TEST(ApplicationContextOwnApp, CreatesItsOwnApplicationThatNeverQuitsOnClose) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  ContextRelease cleanup;
  ApplicationContext& context = ApplicationContext::instance();
  ASSERT_NE(context.application(), nullptr);
  EXPECT_TRUE(context.ownsApplication());
  EXPECT_EQ(QCoreApplication::instance(), context.application());
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

// Qt sets the locale from the environment; C code that prints numbers must keep "C".
TEST(ApplicationContextOwnApp, LeavesNumericLocaleAsC) {
  // Qt takes LC_ALL from the environment; without the context's correction LC_NUMERIC
  // would be Brazilian here, and C code would print 1,5.
  const QByteArray saved = qgetenv("LC_ALL");
  qputenv("LC_ALL", "pt_BR.UTF-8");
  {
    ContextRelease cleanup;
    ApplicationContext::instance();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "pt_BR.UTF-8");  // the rest stays Qt's
  }
  if (saved.isNull())
    qunsetenv("LC_ALL");
  else
    qputenv("LC_ALL", saved);
}

TEST(ApplicationContextOwnApp, ReleaseDeletesTheApplicationAndItCanStartAgain) {
  QPointer<QWidget> window;
  {
    ApplicationContext& context = ApplicationContext::instance();
    window = context.own(new QWidget);
  }
  ApplicationContext::release();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(QCoreApplication::instance(), nullptr);

  ContextRelease cleanup;
  EXPECT_TRUE(ApplicationContext::instance().ownsApplication());
}

TEST(ApplicationContextOwnApp, PluginFolderNextToTheLibraryIsSearchedUntilRelease) {
  const QString dir = ApplicationContext::libraryDirectory();
  ASSERT_FALSE(dir.isEmpty());
  // Linked statically into this test, the "library" is the test program itself.
  EXPECT_EQ(dir, QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath());
  {
    ContextRelease cleanup;
    ApplicationContext& context = ApplicationContext::instance();
    EXPECT_TRUE(QCoreApplication::libraryPaths().contains(dir));
    EXPECT_TRUE(context.addedLibraryPaths().contains(dir));
  }
  EXPECT_FALSE(QCoreApplication::libraryPaths().contains(dir));
}

TEST(ApplicationContextOwnApp, WithoutDisplayRefusesInsteadOfAborting) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("DISPLAY");
  qunsetenv("WAYLAND_DISPLAY");
  EXPECT_THROW(ApplicationContext::instance(), ApplicationContextError);
  EXPECT_EQ(ApplicationContext::existing(), nullptr);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  qputenv("QT_QPA_PLATFORM", platform);
}

TEST(ApplicationContextOwnApp, HostWithoutWidgetsIsRefused) {
  int argc = 1;
  char arg0[] = "host";
  char* argv[] = {arg0, nullptr};
  QCoreApplication host(argc, argv);
  EXPECT_THROW(ApplicationContext::instance(), ApplicationContextError);
  EXPECT_EQ(ApplicationContext::existing(), nullptr);
}

TEST(ApplicationContextOwnApp, OnlyTheThreadThatStartedItMayUseIt) {
  ContextRelease cleanup;
  ApplicationContext::instance();
  bool refused = false;
  std::thread other([&] {
    try {
      ApplicationContext::instance();
    } catch (const ApplicationContextError&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);
}

}  // namespace
