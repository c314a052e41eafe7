// The application context as a guest of a Qt host: the test program's QApplication plays
// the host's.
#include "ShortDateFormat.h"
#include "ApplicationContext.h"
#include "ShortDateFormat.h"
#include "FontMapping.h"
#include "HandlerGuard.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QFontDatabase>
#include <QFontInfo>
#include <QThread>
#include <QPointer>
#include <QWidget>
#include "QtPrinters.h"
#include <gtest/gtest.h>
#include <thread>

using namespace tarvo;

namespace {

struct ContextRelease {
  ~ContextRelease() { ApplicationContext::release(); }
};

class KeyCounter : public QObject {
public:
  int seen = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::User) ++seen;
    return false;
  }
};

TEST(ApplicationContext, ReusesTheHostsApplication) {
  ContextRelease cleanup;
  ApplicationContext& context = ApplicationContext::instance();
  EXPECT_EQ(context.application(), qApp);
  EXPECT_FALSE(context.ownsApplication());
  EXPECT_EQ(&ApplicationContext::instance(), &context);
  EXPECT_EQ(ApplicationContext::existing(), &context);
  EXPECT_EQ(context.guiThread(), QThread::currentThread());
}

TEST(ApplicationContext, RefusesOtherThreads) {
  ContextRelease cleanup;
  ApplicationContext::instance();
  std::string error;
  std::thread worker([&] {
    try {
      ApplicationContext::instance();
    } catch (const ApplicationContextError& e) {
      error = e.what();
    }
  });
  worker.join();
  EXPECT_NE(error.find("thread da interface"), std::string::npos) << error;
}

TEST(ApplicationContext, RefusesToStartOnAnotherThread) {
  std::string error;
  std::thread worker([&] {
    try {
      ApplicationContext::instance();
    } catch (const ApplicationContextError& e) {
      error = e.what();
    }
  });
  worker.join();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ApplicationContext::existing(), nullptr);
}

TEST(ApplicationContext, ReleaseDeletesOwnedObjectsNewestFirstAndRunsSteps) {
  QStringList order;
  QPointer<QWidget> window;
  QPointer<QObject> plain;
  {
    ApplicationContext& context = ApplicationContext::instance();
    window = context.own(new QWidget);
    plain = context.own(new QObject);
    QObject::connect(window, &QObject::destroyed, [&] { order << "window"; });
    QObject::connect(plain, &QObject::destroyed, [&] { order << "plain"; });
    context.onRelease([&] { order << "step 1"; });
    context.onRelease([&] { order << "step 2"; });
    context.onRelease([] { throw std::runtime_error("a step that fails does not stop release"); });
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
  }
  setExceptionHook([](const std::exception&) {});  // the failing step goes nowhere visible
  ApplicationContext::release();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(plain.isNull());
  EXPECT_EQ(order, (QStringList{"step 2", "step 1", "plain", "window"}));
  EXPECT_EQ(ApplicationContext::existing(), nullptr);
  EXPECT_FALSE(hasExceptionHook());  // release removes the hook with everything else
  ApplicationContext::release();     // a second release does nothing
}

TEST(ApplicationContext, ReleaseRemovesTheEventFiltersItInstalled) {
  QObject watched;
  KeyCounter filter;
  ApplicationContext::instance().installEventFilter(&watched, &filter);
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&watched, &event);
  EXPECT_EQ(filter.seen, 1);
  ApplicationContext::release();
  QCoreApplication::sendEvent(&watched, &event);
  EXPECT_EQ(filter.seen, 1);
}

TEST(ApplicationContext, ObjectDeletedBeforeReleaseIsNotDeletedTwice) {
  ContextRelease cleanup;
  auto* gone = ApplicationContext::instance().own(new QWidget);
  QPointer<QWidget> kept = ApplicationContext::instance().own(new QWidget);
  delete gone;  // a double delete in release() would crash here
  ApplicationContext::release();
  EXPECT_TRUE(kept.isNull()) << "what is still alive at release is deleted by it";
}

// Qt's own texts (standard buttons, the print dialog) read in Brazilian Portuguese while
// the context lives, and go back to the host's language after release.
TEST(ApplicationContext, LoadsQtsPortugueseTranslationUntilRelease) {
  const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
  {
    ContextRelease cleanup;
    ASSERT_TRUE(ApplicationContext::instance().translatorLoaded());
    const QString translated = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_EQ(translated, "Cancelar");
  }
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
}

TEST(ApplicationContext, MapsMissingWindowsFontsToLiberationSans) {
  ContextRelease cleanup;
  ApplicationContext& context = ApplicationContext::instance();
  for (const QString& family : FontMapping::mappedFamilies()) {
    SCOPED_TRACE(family.toStdString());
    EXPECT_TRUE(context.mappedFonts().contains(family));
    // A system that has the family keeps it; the substitute serves only where it is missing.
    const QString expected = QFontDatabase::hasFamily(family) ? family : FontMapping::replacementFamily();
    EXPECT_EQ(QFontInfo(QFont(family, 8)).family(), expected);
  }
}

TEST(ApplicationContext, FontSubstitutionsAreRemovedOnRelease) {
  QStringList mapped;
  {
    ContextRelease cleanup;
    mapped = ApplicationContext::instance().mappedFonts();
    for (const QString& family : mapped) {
      ASSERT_EQ(QFont::substitutes(family).size(), 1);
      EXPECT_EQ(QFont::substitutes(family)[0].compare(FontMapping::replacementFamily(), Qt::CaseInsensitive), 0);
    }
  }
  // Nobody else substituted them here, so the context mapped them all.
  ASSERT_EQ(mapped, FontMapping::mappedFamilies());
  for (const QString& family : mapped) EXPECT_TRUE(QFont::substitutes(family).isEmpty());
}

TEST(ApplicationContext, FontsTheHostAlreadySubstitutedAreLeftAlone) {
  QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
  {
    ContextRelease cleanup;
    EXPECT_FALSE(ApplicationContext::instance().mappedFonts().contains("MS Sans Serif"));
  }
  const QStringList kept = QFont::substitutes("MS Sans Serif");
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].compare("DejaVu Sans", Qt::CaseInsensitive), 0) << kept[0].toStdString();
  QFont::removeSubstitutions("MS Sans Serif");
}

struct DateCase {
  const char* text;
  QDate date;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.text; }

class ApplicationContextDates : public testing::TestWithParam<DateCase> {};

TEST_P(ApplicationContextDates, ConvertBothWaysInDayMonthYear) {
  const auto& c = GetParam();
  EXPECT_EQ(ShortDateFormat::parse(c.text), c.date);
  if (c.date.isValid()) {
    EXPECT_EQ(ShortDateFormat::format(c.date), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Dates, ApplicationContextDates,
                         testing::Values(DateCase{"05/03/2024", QDate(2024, 3, 5)},
                                         DateCase{"31/12/1999", QDate(1999, 12, 31)},
                                         DateCase{"29/02/2024", QDate(2024, 2, 29)}, DateCase{"29/02/2023", QDate()},
                                         DateCase{"2024-03-05", QDate()}, DateCase{"03/13/2024", QDate()},
                                         DateCase{"", QDate()}));

TEST(ApplicationContext, InvalidDateFormatsAsEmptyText) { EXPECT_EQ(ShortDateFormat::format(QDate()), QString()); }

struct DisplayCase {
  const char* name;
  const char* platform;
  const char* display;
  const char* wayland;
  const char* session;
  bool available;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class ApplicationContextDisplay : public testing::TestWithParam<DisplayCase> {
protected:
  void SetUp() override {
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
      saved_.emplace_back(v, qgetenv(v));
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  static void setOrUnset(const char* name, const char* value) {
    if (value)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
  void setUp(const DisplayCase& c) {
    setOrUnset("QT_QPA_PLATFORM", c.platform);
    setOrUnset("DISPLAY", c.display);
    setOrUnset("WAYLAND_DISPLAY", c.wayland);
    setOrUnset("XDG_SESSION_TYPE", c.session);
  }

private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

// Display numbers no X server uses here.
constexpr const char* kNoXServer = ":97";

TEST_P(ApplicationContextDisplay, RefusesClearlyWithoutAReachableDisplay) {
  const auto& c = GetParam();
  setUp(c);
  if (c.available) {
    EXPECT_NO_THROW(ApplicationContext::checkDisplayAvailable());
  } else {
    try {
      ApplicationContext::checkDisplayAvailable();
      ADD_FAILURE() << "no error without a display";
    } catch (const ApplicationContextError& e) {
      EXPECT_NE(std::string(e.what()).find("QT_QPA_PLATFORM"), std::string::npos) << e.what();
      if (c.display && *c.display) {
        EXPECT_NE(std::string(e.what()).find(c.display), std::string::npos) << e.what();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ApplicationContextDisplay,
    testing::Values(
        DisplayCase{"nothing", nullptr, nullptr, nullptr, nullptr, false},
        DisplayCase{"all_empty", "", "", "", nullptr, false},
        DisplayCase{"x11_unreachable", nullptr, kNoXServer, nullptr, nullptr, false},
        DisplayCase{"xcb_asked_unreachable", "xcb", kNoXServer, nullptr, nullptr, false},
        DisplayCase{"wayland_socket_missing", nullptr, nullptr, "tarvo-no-such-wayland", "wayland", false},
        DisplayCase{"wayland_alone_is_not_used_by_xcb", nullptr, nullptr, "wayland-0", nullptr, false},
        DisplayCase{"offscreen", "offscreen", nullptr, nullptr, nullptr, true},
        DisplayCase{"fallback_list_reaching_offscreen", "xcb;offscreen", kNoXServer, nullptr, nullptr, true},
        DisplayCase{"offscreen_with_options", "offscreen:fontengine=freetype", nullptr, nullptr, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A real X server (Xvfb) answers the probe.
TEST_F(ApplicationContextDisplay, AcceptsAnXServerThatAnswers) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  const QString number = QString::number(90 + QCoreApplication::applicationPid() % 7);
  QProcess server;
  server.start(xvfb, {u':' + number, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  ASSERT_TRUE(server.waitForStarted());
  const QString socket = QStringLiteral("/tmp/.X11-unix/X") + number;
  for (int i = 0; i < 100 && !QFile::exists(socket); ++i) QThread::msleep(50);
  setUp({"xvfb", nullptr, nullptr, nullptr, nullptr, true});
  qputenv("DISPLAY", (u':' + number).toLatin1());
  EXPECT_NO_THROW(ApplicationContext::checkDisplayAvailable());
  server.terminate();
  server.waitForFinished();
}

}  // namespace
