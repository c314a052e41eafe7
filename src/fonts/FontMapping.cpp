#include "FontMapping.h"

#include <QFont>

namespace tarvo {

QStringList FontMapping::mappedFamilies() { return {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial")}; }

QString FontMapping::replacementFamily() { return QStringLiteral("Liberation Sans"); }

QStringList FontMapping::install() {
  QStringList mapped;
  // Qt turns to a substitute only when the family itself is missing, so the mapping can be
  // put in place without asking the font database (that question costs a full font scan).
  for (const QString& family : mappedFamilies()) {
    // Substitutions someone else set (the host) are theirs to keep.
    if (!QFont::substitutes(family).isEmpty()) continue;
    QFont::insertSubstitution(family, replacementFamily());
    mapped << family;
  }
  return mapped;
}

void FontMapping::uninstall(const QStringList& mapped) {
  for (const QString& family : mapped) QFont::removeSubstitutions(family);
}

}  // namespace tarvo
