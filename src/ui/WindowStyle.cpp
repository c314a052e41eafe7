#include "WindowStyle.h"

#include <QWidget>

namespace tarvo {

QFont WindowStyle::eightPoint(bool bold) {
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setBold(bold);
  return font;
}

void WindowStyle::setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

void WindowStyle::paintWhite(QWidget* widget) {
  setColour(widget, QPalette::Window, Qt::white);
  widget->setAutoFillBackground(true);
}

}
