#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QStyle>

class QWidget;

namespace tarvo {

// The look the library's windows share: its colours, the 8-point "MS Sans Serif" (mapped
// to Liberation Sans where absent) and the palette helpers.
class WindowStyle {
public:
  static QColor navy() { return {0, 0, 128}; }  // captions and messages
  static QColor inactiveBorder() { return {212, 208, 200}; }  // the platform's COLOR_INACTIVEBORDER
  static QColor selectedRow() { return {10, 36, 106}; }  // the multi-selection grid's current row
  static QColor activeRowText() { return Qt::black; }
  static QColor inactiveRowText() { return Qt::red; }
  static QFont eightPoint(bool bold = false);

  // One colour role of a widget, in every colour group.
  static void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
  // A white background the widget paints itself.
  static void paintWhite(QWidget* widget);
  // The widget's style's standard icon, read from the style when it is first drawn: the
  // styles decode every size of it from image files, which the hidden dialogs made at load
  // would otherwise pay before any window shows.
  static QIcon standardIcon(const QWidget* widget, QStyle::StandardPixmap which);
};

}
