#include "PageCanvas.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

namespace tarvo {

PageCanvas::~PageCanvas() = default;

void QtPageCanvas::newPage() { device_.newPage(); }

void QtPageCanvas::textPen() {
  if (textPen_) return;
  painter_.setPen(Qt::black);
  textPen_ = true;
}

void QtPageCanvas::drawText(const QFont& font, const QRectF& rect, int flags, const QString& text) {
  // A row's fields share one font: setting it again costs more than comparing.
  if (!fontSet_ || !(font_ == font)) {
    painter_.setFont(font);
    font_ = font;
    fontSet_ = true;
  }
  textPen();
  painter_.drawText(rect, flags, text);
}

void QtPageCanvas::drawTextLine(const QTextLine& line, const QPointF& position) {
  textPen();
  line.draw(&painter_, position);
  fontSet_ = false;  // the line sets its own
}

void QtPageCanvas::drawLine(const QPointF& from, const QPointF& to, double width) {
  QPen pen(Qt::black);
  pen.setWidthF(width);
  painter_.setPen(pen);
  textPen_ = false;
  painter_.drawLine(from, to);
}

}  // namespace tarvo
