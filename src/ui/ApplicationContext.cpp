#include "ApplicationContext.h"

#include "DisplayProbe.h"
#include "FontMapping.h"
#include "HandlerGuard.h"
#include "LanguageTranslation.h"
#include "WindowStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QThread>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace tarvo {

namespace {

std::unique_ptr<ApplicationContext>& holder() {
  static std::unique_ptr<ApplicationContext> context;
  return context;
}

// QApplication keeps references to argc and argv for its whole life.
int g_argc = 1;
char g_arg0[] = "tarvo-ctb";
char* g_argv[] = {g_arg0, nullptr};

// An address inside this binary, for dladdr.
void anchorInThisLibrary() {}

void requireThreadOf(const QCoreApplication* app) {
  if (app && QThread::currentThread() != app->thread())
    throw ApplicationContextError("A biblioteca só pode ser chamada pela thread da interface gráfica do programa.");
}

}  // namespace

ApplicationContext& ApplicationContext::instance() {
  if (auto& c = holder()) {
    c->requireGuiThread();
    return *c;
  }
  // The constructor is private: make_unique cannot reach it.
  std::unique_ptr<ApplicationContext> created(new ApplicationContext());
  holder() = std::move(created);
  return *holder();
}

ApplicationContext* ApplicationContext::existing() { return holder().get(); }

void ApplicationContext::release() {
  auto& c = holder();
  if (!c) return;
  c->requireGuiThread();
  c.reset();
}

ApplicationContext::ApplicationContext() {
  startApplication();
  mappedFonts_ = FontMapping::install();
  readFontDatabaseAside();
  loadTranslator();
}

ApplicationContext::~ApplicationContext() { releaseEverything(); }

void ApplicationContext::startApplication() {
  QCoreApplication* existingApp = QCoreApplication::instance();
  requireThreadOf(existingApp);
  if (existingApp) {
    app_ = qobject_cast<QApplication*>(existingApp);
    if (!app_)
      throw ApplicationContextError(
          "O programa hospedeiro usa Qt sem janelas (QApplication): a biblioteca não pode "
          "abrir suas telas.");
    addPluginPaths();
    return;
  }
  // A QApplication belongs to the thread that made it for good: made on a worker it would
  // refuse the host's GUI thread and crash when it is destroyed.
  if (gettid() != getpid())
    throw ApplicationContextError(
        "A biblioteca precisa ser iniciada pela thread principal do programa; a chamada de "
        "outra thread foi recusada.");
  // Held until Qt has its own connection to the display (see DisplayProbe::Reservation).
  DisplayProbe::Reservation display = DisplayProbe::reserve();
  if (!display.problem().isEmpty()) throw ApplicationContextError(display.problem().toStdString());
  addPluginPaths();
  ownedApp_ = std::make_unique<QApplication>(g_argc, g_argv);
  display.release();
  app_ = ownedApp_.get();
  // Our own application object must not end anything when our windows close.
  app_->setQuitOnLastWindowClosed(false);
  // Qt sets the locale from the environment; numbers in C text stay in "C".
  std::setlocale(LC_NUMERIC, "C");
}

void ApplicationContext::addPluginPaths() {
  const QString dir = libraryDirectory();
  if (dir.isEmpty()) return;
  const QStringList present = QCoreApplication::libraryPaths();
  for (const QString& candidate : {dir, dir + QStringLiteral("/plugins")}) {
    const QString path = QDir::cleanPath(candidate);
    if (!QFileInfo(path).isDir() || present.contains(path)) continue;
    QCoreApplication::addLibraryPath(path);
    libraryPaths_ << path;
  }
}

// The first text a window lays out reads the font database: fontconfig's set-up and the
// list of the fonts, most of what opening the posting window costs. Read on a thread of its
// own while the hand-over and the window's statements run; QFontDatabase is thread-safe, and
// a window that needs it first waits for the thread under Qt's own lock. A host whose
// application read it already gets an answer at once. Joined by the release, before the
// application object and the font mapping go.
void ApplicationContext::readFontDatabaseAside() {
  fontDatabaseRead_ = std::jthread([]() noexcept {
    try {
      static_cast<void>(QFontDatabase::families());
      // The fallbacks of the windows' own font, which the database keeps for every thread.
      for (const bool bold : {false, true}) static_cast<void>(QFontMetrics(WindowStyle::eightPoint(bold)).height());
    } catch (...) {
      // Only a head start: the window reads whatever is missing itself.
    }
  });
}

void ApplicationContext::loadTranslator() {
  translation_ = std::make_unique<LanguageTranslation>();
  translation_->apply(Languages::kPortuguese);
}

void ApplicationContext::setLanguage(int language) {
  translation_->apply(language);
  // The windows hear of it through posted events: delivered now, so that every open window
  // reads in the new language when the call returns.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

int ApplicationContext::language() const { return translation_->language(); }

void ApplicationContext::releaseEverything() {
  if (fontDatabaseRead_.joinable()) fontDatabaseRead_.join();
  for (auto step = releaseSteps_.rbegin(); step != releaseSteps_.rend(); ++step) guarded(*step);
  releaseSteps_.clear();
  setExceptionHook({});
  for (auto& [watched, filter] : filters_)
    if (watched && filter) watched->removeEventFilter(filter);
  filters_.clear();
  for (auto object = owned_.rbegin(); object != owned_.rend(); ++object) delete object->data();
  owned_.clear();
  translation_.reset();
  WindowStyle::forgetShared();
  FontMapping::uninstall(mappedFonts_);
  mappedFonts_.clear();
  for (const QString& path : libraryPaths_) QCoreApplication::removeLibraryPath(path);
  libraryPaths_.clear();
  if (ownedApp_) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app_ = nullptr;
    ownedApp_.reset();
  }
}

QThread* ApplicationContext::guiThread() const { return app_ ? app_->thread() : nullptr; }

void ApplicationContext::requireGuiThread() const { requireThreadOf(app_); }

void ApplicationContext::adopt(QObject* object) {
  if (!object) return;
  if (auto* window = qobject_cast<QWidget*>(object)) prepareWindow(window);
  owned_.emplace_back(object);
}

void ApplicationContext::onRelease(std::function<void()> step) { releaseSteps_.push_back(std::move(step)); }

void ApplicationContext::installEventFilter(QObject* watched, QObject* filter) {
  if (!watched || !filter) return;
  watched->installEventFilter(filter);
  // Filters that died with their window need no removal any more.
  std::erase_if(filters_, [](const auto& f) { return !f.first || !f.second; });
  filters_.emplace_back(watched, filter);
}

void ApplicationContext::installApplicationEventFilter(QObject* filter) {
  if (ApplicationContext* context = existing())
    context->installEventFilter(QCoreApplication::instance(), filter);
  else
    QCoreApplication::instance()->installEventFilter(filter);  // a window built without the library
}

bool ApplicationContext::translatorLoaded() const { return translation_ && translation_->qtLoaded(); }

void ApplicationContext::prepareWindow(QWidget* window) {
  if (window) window->setAttribute(Qt::WA_QuitOnClose, false);
}

QString ApplicationContext::libraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&anchorInThisLibrary), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

void ApplicationContext::checkDisplayAvailable() {
  const QString problem = DisplayProbe::problem();
  if (!problem.isEmpty()) throw ApplicationContextError(problem.toStdString());
}

}  // namespace tarvo
