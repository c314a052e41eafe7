#pragma once
#include "PageCanvas.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <cairo.h>
#include <utility>
#include <vector>

class QIODevice;
class QPagedPaintDevice;
class QPageRanges;
class QGlyphRun;

namespace tarvo {

class BandedReport;

// A PDF file written by cairo: the page size, margins and resolution of `measure` (a
// QPdfWriter set up as for the file, that lays the text out and is never painted on), the
// glyphs Qt shaped at the positions Qt gave them, in the font files Qt drew them from, embedded
// as subsets. The second PDF writer measured against Qt's (bench/inconsistency_report_bench):
// about 1.7 times as fast on the 10k report, short of the three times that would have it write
// the product's files, so only the benchmark and the tests link it.
class CairoPdfCanvas : public PageCanvas {
public:
  // BandedReport::printPdf() through cairo: the same pages, text and fonts. False when
  // pagePrinted stopped it; throws std::runtime_error as printPdf() does.
  static bool printPdf(BandedReport& report, QIODevice& out, const QPageRanges& ranges, int copies = 1);

  CairoPdfCanvas(QIODevice& out, QPagedPaintDevice& measure, const QString& title, const QString& creator);
  ~CairoPdfCanvas() override;
  CairoPdfCanvas(const CairoPdfCanvas&) = delete;
  CairoPdfCanvas& operator=(const CairoPdfCanvas&) = delete;

  void newPage() override;
  void drawText(const QFont& font, const QRectF& rect, int flags, const QString& text) override;
  void drawTextLine(const QTextLine& line, const QPointF& position) override;
  void drawLine(const QPointF& from, const QPointF& to, double width) override;

  // Writes the rest of the file. A failed write shows on the device (it keeps the reason);
  // any other failure of cairo's throws std::runtime_error.
  void finish();

private:
  // Glyphs of one font at positions from an origin.
  struct Glyphs {
    int font = -1;       // in pending_
    QRawFont outlines;   // without a font file: drawn from Qt's outlines
    std::vector<cairo_glyph_t> glyphs;
  };
  // A text as drawText() lays it out, line by line.
  struct ShapedText {
    struct Line {
      double advance = 0;
      std::vector<Glyphs> runs;
    };
    double width = 0, height = 0, em = 0;
    std::vector<Line> lines;
  };
  const ShapedText& shaped(const QFont& font, const QString& text);
  Glyphs glyphsOf(const QGlyphRun& run);
  void drawGlyphs(const Glyphs& glyphs, const QPointF& position);
  void flushGlyphs();
  // The cairo font (in pending_) for a font Qt shaped with; -1 when no font file of the
  // system is the one Qt read (a font the host loaded from memory): its glyphs are then
  // drawn as outlines.
  int fontIndex(const QRawFont& font);

  // The glyphs drawn since the last flush, by font.
  struct Pending {
    cairo_scaled_font_t* font;
    std::vector<cairo_glyph_t> glyphs;
  };

  QPagedPaintDevice& measure_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  QHash<QRawFont, int> fonts_;
  std::vector<Pending> pending_;
  std::vector<std::pair<QFont, QHash<QString, ShapedText>>> shaped_;
};

}  // namespace tarvo
