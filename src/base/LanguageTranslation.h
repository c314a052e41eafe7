#pragma once
#include <QString>
#include <memory>

class QTranslator;

namespace tarvo {

// The languages the host hands over as LANGUAGE. The texts in the code are the Portuguese
// ones; any number but Spanish and English reads as Portuguese.
struct Languages {
  static constexpr int kPortuguese = 1;
  static constexpr int kSpanish = 2;
  static constexpr int kEnglish = 3;

  static int normalised(int language);  // 2 and 3 stay, anything else is 1
  // A POSIX locale name as LANG or LC_MESSAGES give it: "es..." Spanish, "en..." English,
  // anything else (pt_BR, C, empty) Portuguese.
  static int fromLocaleName(const QString& name);
  // What the environment asks for: LC_ALL, else LC_MESSAGES, else LANG (the first set).
  static int fromEnvironment();
  // The language last applied (LanguageTranslation::apply), Portuguese before any; read by
  // the formats of numbers and dates (UserLocale), from any thread.
  static int current();
};

// The translations of one language installed on the application: ours (none for
// Portuguese, whose texts are the sources) and Qt's own texts (qtbase_pt_BR, qtbase_es;
// none for English, Qt's own language). Removed again when replaced or destroyed.
class LanguageTranslation {
public:
  LanguageTranslation();
  ~LanguageTranslation();
  LanguageTranslation(const LanguageTranslation&) = delete;
  LanguageTranslation& operator=(const LanguageTranslation&) = delete;

  // Installs the translations of `language` in place of the current ones; the same
  // language again changes nothing. Widgets hear of a change through QEvent::LanguageChange.
  void apply(int language);
  int language() const { return language_; }  // 0 until apply()
  bool ownLoaded() const { return own_ != nullptr; }
  bool qtLoaded() const { return qt_ != nullptr; }

  // Where our compiled translations live (resources built into the binary).
  static QString ownFile(int language);  // empty for Portuguese

private:
  void remove();

  int language_ = 0;
  std::unique_ptr<QTranslator> own_;
  std::unique_ptr<QTranslator> qt_;
};

}  // namespace tarvo
