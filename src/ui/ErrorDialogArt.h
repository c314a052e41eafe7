#pragma once
#include <QColor>
#include <QPixmap>

class QPainter;

namespace tarvo {

// The pictures of the error dialog, drawn rather than shipped as bitmaps: the frame with
// its bevelled edge and the blue "TARVO" band, and the exclamation disc.
class ErrorDialogArt {
public:
  static constexpr int kFrameWidth = 479;
  static constexpr int kFrameHeight = 209;
  static constexpr int kEdge = 4;
  static constexpr int kBandLeft = 4;
  static constexpr int kBandRight = 152;  // first column right of the band
  static constexpr int kDiscWidth = 48;
  static constexpr int kDiscHeight = 49;

  static QColor lightEdge() { return {147, 201, 255}; }
  static QColor darkEdge() { return {0, 49, 98}; }
  static QColor band() { return {0, 128, 255}; }

  static QPixmap frame();
  static QPixmap exclamationDisc();

private:
  static void drawEdges(QPainter& painter);
  static void drawBand(QPainter& painter);
};

}  // namespace tarvo
