#pragma once
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

class QApplication;
class QObject;
class QThread;
class QWidget;

namespace tarvo {

class LanguageTranslation;

// The context refuses to start: wrong thread, no display, a host application without
// widgets. Raised inside the export, so it reaches the host as a plain exception.
class ApplicationContextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The library's application object, one per loaded library. Created on the first
// exported call (not inside the dynamic loader), it reuses the host's QApplication or
// makes its own, and behaves as a guest: GUI thread only, LC_NUMERIC back to "C", never
// quitting the host. release() undoes everything it did.
class ApplicationContext {
public:
  // The context, created on first use. Throws ApplicationContextError when it cannot be
  // created, or when called on a thread other than the GUI thread.
  static ApplicationContext& instance();
  static ApplicationContext* existing();  // nullptr before instance() / after release()
  // Runs the release steps (last added first), deletes every owned object, removes the
  // event filters and translator it installed, and the QApplication if it made one.
  static void release();

  ApplicationContext(const ApplicationContext&) = delete;
  ApplicationContext& operator=(const ApplicationContext&) = delete;
  ~ApplicationContext();

  QApplication* application() const { return app_; }
  bool ownsApplication() const { return ownedApp_ != nullptr; }
  QThread* guiThread() const;
  void requireGuiThread() const;  // throws ApplicationContextError elsewhere

  // Long-lived objects (the windows of the library's references): deleted by release(),
  // newest first.
  // A window also gets WA_QuitOnClose off.
  template <typename T>
  T* own(T* object) {
    adopt(object);
    return object;
  }
  void adopt(QObject* object);
  // A step of the release sequence that is not an object (the data module, the hook).
  void onRelease(std::function<void()> step);
  // Event filters are tracked so that release() removes them again.
  void installEventFilter(QObject* watched, QObject* filter);
  // A filter on the whole application (a window's key preview), through the context when
  // there is one.
  static void installApplicationEventFilter(QObject* filter);

  // Qt's own texts are translated (the language's qtbase file was found).
  bool translatorLoaded() const;
  // The language of our texts and Qt's (1 Portuguese, 2 Spanish, 3 English), from the
  // hand-over; Portuguese until then. Open windows take the new texts before this returns.
  void setLanguage(int language);
  int language() const;
  const QStringList& addedLibraryPaths() const { return libraryPaths_; }
  const QStringList& mappedFonts() const { return mappedFonts_; }

  // A window of the library: must never make the host quit.
  static void prepareWindow(QWidget* window);

  // Where the library's own binary lives (found with dladdr), for its Qt plugins.
  static QString libraryDirectory();
  // Checks that an own QApplication could start here: the display Qt would use answers.
  // Throws ApplicationContextError.
  static void checkDisplayAvailable();

private:
  ApplicationContext();
  void startApplication();
  void addPluginPaths();
  void readFontDatabaseAside();
  void loadTranslator();
  void releaseEverything();

  QApplication* app_ = nullptr;
  std::unique_ptr<QApplication> ownedApp_;
  std::unique_ptr<LanguageTranslation> translation_;
  QStringList libraryPaths_;
  QStringList mappedFonts_;
  std::vector<QPointer<QObject>> owned_;
  std::vector<std::pair<QPointer<QObject>, QPointer<QObject>>> filters_;
  std::vector<std::function<void()>> releaseSteps_;
  // Last: a constructor that fails after starting it joins it before the application goes.
  std::jthread fontDatabaseRead_;
};

}  // namespace tarvo
