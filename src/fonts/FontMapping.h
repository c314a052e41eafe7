#pragma once
#include <QString>
#include <QStringList>

namespace tarvo {

// The windows are laid out for "MS Sans Serif" and "Arial". Where the system lacks them,
// Liberation Sans (metric-compatible with Arial) stands in, so that texts keep their widths.
class FontMapping {
public:
  static QStringList mappedFamilies();  // "MS Sans Serif", "Arial"
  static QString replacementFamily();   // "Liberation Sans"
  // Adds a substitution for each mapped family the font database lacks. Needs a
  // QGuiApplication. Returns the families it mapped.
  static QStringList install();
  // Removes the substitutions install() added.
  static void uninstall(const QStringList& mapped);
};

}  // namespace tarvo
