#include "FontMapping.h"

#include <QFont>
#include <QFontDatabase>

namespace tarvo {

QStringList FontMapping::mappedFamilies() {
  return {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial")};
}

QString FontMapping::replacementFamily() { return QStringLiteral("Liberation Sans"); }

QStringList FontMapping::install() {
  QStringList mapped;
  for (const QString& family : mappedFamilies()) {
    if (QFontDatabase::hasFamily(family)) continue;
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
