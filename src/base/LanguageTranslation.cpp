#include "LanguageTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>

namespace tarvo {

namespace {

std::atomic<int> g_current{Languages::kPortuguese};

QString qtFileFor(int language) {
  switch (language) {
    case Languages::kSpanish: return QStringLiteral("qtbase_es");
    case Languages::kEnglish: return {};
    default: return QStringLiteral("qtbase_pt_BR");
  }
}

std::unique_ptr<QTranslator> installed(const QString& file, const QString& folder = QString()) {
  if (file.isEmpty()) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(file, folder)) return nullptr;
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace

int Languages::normalised(int language) {
  return language == kSpanish || language == kEnglish ? language : kPortuguese;
}

int Languages::fromLocaleName(const QString& name) {
  const QString language = name.section(u'_', 0, 0).section(u'.', 0, 0).section(u'@', 0, 0).toLower();
  if (language == u"es") return kSpanish;
  if (language == u"en") return kEnglish;
  return kPortuguese;
}

int Languages::current() { return g_current.load(std::memory_order_relaxed); }

int Languages::fromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return fromLocaleName(value);
  }
  return kPortuguese;
}

LanguageTranslation::LanguageTranslation() = default;

LanguageTranslation::~LanguageTranslation() {
  remove();
  g_current.store(Languages::kPortuguese, std::memory_order_relaxed);
}

QString LanguageTranslation::ownFile(int language) {
  switch (Languages::normalised(language)) {
    case Languages::kSpanish: return QStringLiteral(":/tarvo/translations/tarvoctb_es.qm");
    case Languages::kEnglish: return QStringLiteral(":/tarvo/translations/tarvoctb_en.qm");
    default: return {};
  }
}

void LanguageTranslation::apply(int language) {
  language = Languages::normalised(language);
  if (language == language_) return;
  remove();
  language_ = language;
  g_current.store(language, std::memory_order_relaxed);
  // Qt's texts first: ours are looked up before them, though no context is shared.
  qt_ = installed(qtFileFor(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  own_ = installed(ownFile(language));
}

void LanguageTranslation::remove() {
  for (std::unique_ptr<QTranslator>* t : {&own_, &qt_}) {
    if (*t && QCoreApplication::instance()) QCoreApplication::removeTranslator(t->get());
    t->reset();
  }
  language_ = 0;
}

}  // namespace tarvo
