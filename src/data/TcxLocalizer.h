#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarvo {

// Translations of the texts our grid and report show, loaded from
// "traducaodevexpress.ini" next to the host's executable (see docs/localizer.md).
// File format (UTF-8):
//   ; comment (also "#")
//   [English]                  each section is one language, in file order (index 0, 1, ...)
//   GridNoDataInfoText=<No data to display>
//   [Português]
//   GridNoDataInfoText=<Nenhum dado para exibir>
// A text is everything after the first "="; "\n", "\t" and "\\" stand for a line break, a
// tab and a backslash. Ids are compared without regard to case.
class TcxLocalizer {
public:
  bool loadFromFile(const QString& path);  // false (and nothing loaded) when unreadable
  void clear();

  QStringList languages() const;
  int languageIndex() const { return index_; }
  void setLanguageIndex(int index) { index_ = index; }
  bool active() const { return active_; }
  void setActive(bool active) { active_ = active; }

  // The text of the chosen language when active and present, else defaultText.
  QString translate(const QString& id, const QString& defaultText) const;

private:
  struct Language {
    QString name;
    QHash<QString, QString> texts;  // keyed by upper-cased id
  };
  std::vector<Language> languages_;
  int index_ = 0;
  bool active_ = false;
};

}
