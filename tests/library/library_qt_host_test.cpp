// The library inside a host that is a Qt program: it must reuse the host's application,
// never make it quit, and leave it alive at LibExit.
#include "LibraryHostFixture.h"
#include "ModalWindowDriver.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>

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

// LibExit right after DBSync, while the font database may still be read on the library's
// thread: the host's application keeps a working font database once the library is gone.
TEST_F(QtHost, ReleasedRightAfterDBSyncItLeavesTheHostsFontsWorking) {
  ASSERT_EQ(dbSync(), TARVO_OK) << lastError();
  ASSERT_EQ(libExit(), TARVO_OK) << lastError();
  unload();
  EXPECT_FALSE(libraryStillMapped());
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
  QLabel label(QStringLiteral("Empresa"));
  EXPECT_GT(label.sizeHint().width(), 0);
  EXPECT_GT(QFontMetrics(label.font()).horizontalAdvance(label.text()), 0);
}

}
}
