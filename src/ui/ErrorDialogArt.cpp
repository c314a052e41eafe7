#include "ErrorDialogArt.h"

#include "WindowStyle.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

namespace tarvo {

QPixmap ErrorDialogArt::frame() {
  QPixmap pixmap(kFrameWidth, kFrameHeight);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  drawBand(painter);
  drawEdges(painter);
  return pixmap;
}

// Light at the top and left, dark at the right and bottom, meeting on the diagonals of
// the corners as a raised bevel does.
void ErrorDialogArt::drawEdges(QPainter& painter) {
  const int w = kFrameWidth, h = kFrameHeight, e = kEdge;
  painter.setPen(Qt::NoPen);
  painter.setBrush(lightEdge());
  painter.drawRect(0, 0, w, e);
  painter.drawRect(0, 0, e, h);
  painter.setBrush(darkEdge());
  painter.drawPolygon(QPolygon({QPoint(w, 0), QPoint(w, h), QPoint(w - e, h - e), QPoint(w - e, e)}));
  painter.drawPolygon(QPolygon({QPoint(0, h), QPoint(w, h), QPoint(w - e, h - e), QPoint(e, h - e)}));
}

void ErrorDialogArt::drawBand(QPainter& painter) {
  const QRect bandRect(kBandLeft, kEdge, kBandRight - kBandLeft, kFrameHeight - 2 * kEdge);
  painter.fillRect(bandRect, band());
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(24);
  font.setBold(true);
  font.setItalic(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.drawText(QRect(bandRect.left(), bandRect.top() + 10, bandRect.width(), 32),
                   Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("TARVO"));
}

QPixmap ErrorDialogArt::exclamationDisc() {
  QPixmap pixmap(kDiscWidth, kDiscHeight);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(WindowStyle::navy());
  painter.drawEllipse(QRectF(0.5, 1.0, 47.0, 47.0));
  painter.setBrush(Qt::white);
  const double cx = 24.0;
  painter.drawRoundedRect(QRectF(cx - 3.5, 9.0, 7.0, 22.0), 3.0, 3.0);
  painter.drawEllipse(QRectF(cx - 4.0, 34.0, 8.0, 8.0));
  return pixmap;
}

}  // namespace tarvo
