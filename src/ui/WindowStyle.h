#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QString>
#include <functional>

class QWidget;

namespace tarvo {

// The look the library's windows share: its colours, the 8-point "MS Sans Serif" (mapped
// to Liberation Sans where absent) and the palette helpers.
class WindowStyle {
public:
  static QColor navy() { return {0, 0, 128}; }                // captions and messages
  static QColor inactiveBorder() { return {212, 208, 200}; }  // the platform's COLOR_INACTIVEBORDER
  static QColor selectedRow() { return {10, 36, 106}; }       // the multi-selection grid's current row
  static QColor activeRowText() { return Qt::black; }
  static QColor inactiveRowText() { return Qt::red; }
  static QFont eightPoint(bool bold = false);

  // One colour role of a widget, in every colour group.
  static void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
  // A white background the widget paints itself.
  static void paintWhite(QWidget* widget);
  // A palette equal to `palette` (same brushes, same current colour group) that stays the same
  // object from window to window. The styles key what they draw in Qt's pixmap cache by the
  // palette's cache key, which every setPalette() makes new: drawn with a fresh palette, each
  // window would leave entries under keys no one asks for again. Keeps a few palettes; past
  // them it answers `palette` itself.
  static QPalette sharedPalette(const QPalette& palette);
  // The icon kept under `key`, drawn by `draw` the first time: a QIcon made from a new pixmap
  // is cached by Qt under that pixmap's own key, so an icon drawn again for each window would
  // leave entries behind the same way. Past a few icons it draws every time.
  static QIcon sharedIcon(const QString& key, const std::function<QIcon()>& draw);
  // Forgets the palettes and icons kept (the release, with the application they belong to).
  static void forgetShared();
  // The widget's style's standard icon, read from the style when it is first drawn: the
  // styles decode every size of it from image files, which the hidden dialogs made at load
  // would otherwise pay before any window shows.
  static QIcon standardIcon(const QWidget* widget, QStyle::StandardPixmap which);
};

}
