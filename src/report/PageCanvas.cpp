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
  painter_.setFont(font);
  textPen();
  painter_.drawText(rect, flags, text);
}

void QtPageCanvas::drawTextLine(const QTextLine& line, const QPointF& position) {
  textPen();
  line.draw(&painter_, position);
}

void QtPageCanvas::drawLine(const QPointF& from, const QPointF& to, double width) {
  QPen pen(Qt::black);
  pen.setWidthF(width);
  painter_.setPen(pen);
  textPen_ = false;
  painter_.drawLine(from, to);
}

}  // namespace tarvo
