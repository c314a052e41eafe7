#pragma once
#include <QString>
#include <QStringList>

namespace tarvo {

// The translation dispatcher whose active language the host selects (LANGUAGE at the
// hand-over). It keeps the language list and the number chosen; the library installs that
// language's Qt Linguist translation after the hand-over (LanguageTranslation).
class TsiLangDispatcher {
public:
  const QStringList& languages() const { return languages_; }  // number n is languages()[n-1]
  int activeLanguage() const { return active_; }
  void setActiveLanguage(int language) { active_ = language; }
  QString activeLanguageName() const {
    return active_ >= 1 && active_ <= languages_.size() ? languages_[active_ - 1] : QString();
  }

private:
  QStringList languages_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
  int active_ = 1;
};

}
