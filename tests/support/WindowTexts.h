#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <utility>

class QWidget;

namespace tarvo::test {

// One text a person reads in a window, and where: the object path inside the window
// ("F_Erro/PopupMenu1/Fechar1:text") stays the same whatever the language.
struct ShownText {
  QString where;
  QString text;
  bool operator==(const ShownText&) const = default;
};
inline void PrintTo(const ShownText& t, std::ostream* os) {
  *os << t.where.toStdString() << " = \"" << t.text.toStdString() << '"';
}

// Every text of a window: its title; labels; buttons, check and radio boxes (text, tool
// tip); actions and menu items (text, tool tip); other widgets' tool tips; line edits'
// placeholders; plain combo boxes' items; item views' column captions. The objects named in
// `dataWidgets`, and everything inside them, show data rather than texts of ours: left out.
// Texts without a letter ("=", "<>") are left out too.
QList<ShownText> shownTexts(QWidget* window, const QStringList& dataWidgets = {});

// The messages of a Qt Linguist file (translations/*.ts), every context.
class LinguistFile {
public:
  explicit LinguistFile(const QString& path);
  int size() const { return int(messages_.size()); }
  // The translation of a text the code shows in Portuguese: a source equal to it, or a
  // source whose %1..%n stand for parts of it, the same parts then filled into the
  // translation. None when no source fits (the text was not written through tr()).
  std::optional<QString> translationOf(const QString& portuguese) const;

private:
  QList<std::pair<QString, QString>> messages_;  // source, translation
};

}  // namespace tarvo::test
