// The library inside a host that is a Qt program: it must reuse the host's application,
// never make it quit, and leave it alive at LibExit.
#include "LibraryHostFixture.h"
#include "ModalWindowDriver.h"

#include <QApplication>
#include <QDialog>

namespace tarvo::test {
namespace {

using QtHost = LibraryHostFixture;

TEST_F(QtHost, ReusesTheHostApplicationAndNeverMakesItQuit) {
  QCoreApplication* hostApp = QApplication::instance();
  ASSERT_NE(hostApp, nullptr);
  bool lastWindowClosed = false;
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { lastWindowClosed = true; });

  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), hostApp);

  ModalWindowDriver user;
  user.expectWindow(QStringLiteral("tarvo::TF_ProcessarContabilizacao"),
                    [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  user.start();
  ASSERT_EQ(openWindow(true), TARVO_OK) << lastError();
  user.stop();

  ASSERT_EQ(openWindow(false), TARVO_OK) << lastError();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(lastWindowClosed) << "closing the library's windows must not end the host";

  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  EXPECT_EQ(QApplication::instance(), hostApp) << "LibExit leaves the host's application alone";
  unload();
  EXPECT_FALSE(libraryStillMapped());
}

}
}
