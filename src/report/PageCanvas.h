#pragma once
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QTextLine;

namespace tarvo {

// What the band layout draws with, in device units of the paint device it measures text on:
// QPainter for a printer (QtPageCanvas), or a PDF file's own writer (CairoPdfCanvas). The
// layout (line breaks, widths, page breaks) is Qt's either way.
class PageCanvas {
public:
  virtual ~PageCanvas();
  // Ends the page drawn so far and starts a blank one.
  virtual void newPage() = 0;
  // As QPainter::drawText(rect, flags, text) draws it, in black, for the single-line texts of
  // the reports (flags: a horizontal alignment, Qt::AlignTop, Qt::TextDontClip or not).
  virtual void drawText(const QFont& font, const QRectF& rect, int flags, const QString& text) = 0;
  // A line of a laid-out text, as QTextLine::draw(painter, position) draws it, in black.
  virtual void drawTextLine(const QTextLine& line, const QPointF& position) = 0;
  // A black line `width` device units thick with square ends.
  virtual void drawLine(const QPointF& from, const QPointF& to, double width) = 0;
};

// On a painter that has begun on the paged device the layout measures on.
class QtPageCanvas : public PageCanvas {
public:
  QtPageCanvas(QPagedPaintDevice& device, QPainter& painter) : device_(device), painter_(painter) {}
  void newPage() override;
  void drawText(const QFont& font, const QRectF& rect, int flags, const QString& text) override;
  void drawTextLine(const QTextLine& line, const QPointF& position) override;
  void drawLine(const QPointF& from, const QPointF& to, double width) override;

private:
  void textPen();
  QPagedPaintDevice& device_;
  QPainter& painter_;
  bool textPen_ = false;
  QFont font_;
  bool fontSet_ = false;
};

}  // namespace tarvo
