#include "CairoPdfCanvas.h"

#include "BandedReport.h"
#include "CheckedDevice.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIODevice>
#include <QMutex>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPageRanges>
#include <QPainterPath>
#include <QPdfWriter>
#include <QBuffer>
#include <QTextLayout>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tarvo {

namespace {

cairo_status_t writeOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<QIODevice*>(closure);
  return out->write(reinterpret_cast<const char*>(data), length) == qint64(length) ? CAIRO_STATUS_SUCCESS
                                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

struct FontFile {
  QByteArray path;
  int index = -1;  // -1: none found
};

// The font file Qt read a font from, told apart from the family's other files by its 'head'
// table (each file's own checksum and style bits). Fontconfig lists what Qt's font database
// lists, so a font Qt found on the system is found here too.
FontFile findFontFile(const QRawFont& font) {
  static QMutex mutex;
  static QHash<QByteArray, FontFile> found;
  const QByteArray head = font.fontTable("head");
  const QByteArray family = font.familyName().toUtf8();
  const QByteArray key = family + '\0' + head;
  QMutexLocker lock(&mutex);
  if (const auto it = found.constFind(key); it != found.constEnd()) return *it;
  FontFile file;
  FT_Library library = nullptr;
  if (!head.isEmpty() && FcInit() && FT_Init_FreeType(&library) == 0) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont && file.index < 0; ++i) {
      FcChar8* path = nullptr;
      int index = 0;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
      FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
      FT_Face face = nullptr;
      if (FT_New_Face(library, reinterpret_cast<const char*>(path), index, &face) != 0) continue;
      FT_ULong length = 0;
      if (FT_Load_Sfnt_Table(face, TTAG_head, 0, nullptr, &length) == 0 && length == FT_ULong(head.size())) {
        QByteArray table(qsizetype(length), Qt::Uninitialized);
        if (FT_Load_Sfnt_Table(face, TTAG_head, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) == 0 &&
            table == head)
          file = {QByteArray(reinterpret_cast<const char*>(path)), index};
      }
      FT_Done_Face(face);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FT_Done_FreeType(library);
  }
  found.insert(key, file);
  return file;
}

}  // namespace

bool CairoPdfCanvas::printPdf(BandedReport& report, QIODevice& out, const QPageRanges& ranges, int copies) {
  const QString title = report.documentTitle();
  // Qt's writer only measures: nothing is painted on it, so it writes nothing.
  QBuffer nowhere;
  QPdfWriter measure(&nowhere);
  measure.setResolution(BandedReport::kPdfResolution);
  BandedReport::setUpPage(measure);
  measure.setPageRanges(ranges);
  CheckedDevice device(out);
  bool done = false;
  {
    CairoPdfCanvas canvas(device, measure, title, QStringLiteral("tarvo-ctb"));
    done = report.drawOn(measure, canvas, copies);
    canvas.finish();
  }
  if (!device.finish()) throw std::runtime_error(device.failure().toStdString());
  return done;
}

CairoPdfCanvas::CairoPdfCanvas(QIODevice& out, QPagedPaintDevice& measure, const QString& title,
                               const QString& creator)
    : measure_(measure) {
  const QPageLayout layout = measure.pageLayout();
  const QRectF page = layout.fullRectPoints();
  surface_ = cairo_pdf_surface_create_for_stream(writeOut, &out, page.width(), page.height());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, creator.toUtf8().constData());
  cr_ = cairo_create(surface_);
  // Device units of `measure` from the top left corner of its paint area, as Qt's engine
  // places them.
  const int resolution = measure.logicalDpiY();
  const QPoint origin = layout.paintRectPixels(resolution).topLeft();
  const double scale = 72.0 / resolution;
  cairo_scale(cr_, scale, scale);
  cairo_translate(cr_, origin.x(), origin.y());
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

CairoPdfCanvas::~CairoPdfCanvas() {
  for (const Pending& p : pending_) cairo_scaled_font_destroy(p.font);
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void CairoPdfCanvas::newPage() {
  flushGlyphs();
  cairo_show_page(cr_);
}

// cairo's PDF surface records, analyses and replays every drawing operation of a page, at a
// cost per operation: a page's glyphs go out in one operation per font.
void CairoPdfCanvas::flushGlyphs() {
  for (Pending& p : pending_) {
    if (p.glyphs.empty()) continue;
    cairo_set_scaled_font(cr_, p.font);
    cairo_show_glyphs(cr_, p.glyphs.data(), int(p.glyphs.size()));
    p.glyphs.clear();
  }
}

void CairoPdfCanvas::drawLine(const QPointF& from, const QPointF& to, double width) {
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, from.x(), from.y());
  cairo_line_to(cr_, to.x(), to.y());
  cairo_stroke(cr_);
}

void CairoPdfCanvas::finish() {
  flushGlyphs();
  cairo_status_t status = cairo_status(cr_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS && status != CAIRO_STATUS_WRITE_ERROR)
    throw std::runtime_error(cairo_status_to_string(status));
}

// QPainter::drawText(rect, flags, text) for one line or a few, without word wrap: the same
// layout (no width limit, trailing spaces counted, lines apart by the font's leading), the
// same alignment, and the clip only when the text does not fit the box.
const CairoPdfCanvas::ShapedText& CairoPdfCanvas::shaped(const QFont& font, const QString& text) {
  auto byFont = std::find_if(shaped_.begin(), shaped_.end(), [&](const auto& f) { return f.first == font; });
  if (byFont == shaped_.end()) byFont = shaped_.insert(shaped_.end(), {font, {}});
  QHash<QString, ShapedText>& texts = byFont->second;
  if (const auto it = texts.constFind(text); it != texts.constEnd()) return *it;
  // Shaping is most of a text's cost, and a report repeats its dates, codes and captions.
  if (texts.size() >= 4096) texts.clear();
  QString shown = text;
  for (QChar& c : shown) {
    if (c == u'\r' || c == u'\t')
      c = u' ';
    else if (c == u'\n')
      c = QChar::LineSeparator;
  }
  QTextLayout layout(shown, font, &measure_);
  QTextOption option(Qt::AlignLeft);
  option.setTextDirection(QGuiApplication::layoutDirection());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  const QFontMetricsF metrics(font, &measure_);
  const double leading = metrics.leading();
  ShapedText result;
  result.em = metrics.height();
  result.height = -leading;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(0x01000000);
    result.height += leading;
    line.setPosition(QPointF(0, result.height));
    result.height += line.height();
    result.width = std::max(result.width, line.naturalTextWidth());
  }
  layout.endLayout();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    ShapedText::Line& shapedLine = result.lines.emplace_back();
    shapedLine.advance = line.horizontalAdvance();
    for (const QGlyphRun& run : line.glyphRuns()) shapedLine.runs.push_back(glyphsOf(run));
  }
  return *texts.insert(text, std::move(result));
}

void CairoPdfCanvas::drawText(const QFont& font, const QRectF& rect, int flags, const QString& text) {
  if (text.isEmpty()) return;
  const ShapedText& s = shaped(font, text);
  double yoff = 0;
  if (flags & Qt::AlignBottom)
    yoff = rect.height() - s.height;
  else if (flags & Qt::AlignVCenter)
    yoff = (rect.height() - s.height) / 2;
  double xoff = 0;
  if (flags & Qt::AlignRight)
    xoff = rect.width() - s.width;
  else if (flags & Qt::AlignHCenter)
    xoff = (rect.width() - s.width) / 2;
  const QRectF bounds(rect.x() + xoff, rect.y() + yoff, s.width, s.height);
  const bool clip = !(flags & Qt::TextDontClip) && !rect.contains(bounds);
  // cairo leaves out the glyphs of a clipped text that lie more than ten ems outside its
  // clip; Qt keeps them (hidden, but found and copied). A text that reaches that far is drawn
  // in a group painted through the clip.
  const bool group = clip && !rect.adjusted(-5 * s.em, -5 * s.em, 5 * s.em, 5 * s.em).contains(bounds);
  if (clip) {
    flushGlyphs();
    cairo_save(cr_);
    if (group) {
      cairo_push_group(cr_);
    } else {
      cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
      cairo_clip(cr_);
    }
  }
  for (const ShapedText::Line& line : s.lines) {
    xoff = 0;
    if (flags & Qt::AlignRight)
      xoff = rect.width() - line.advance;
    else if (flags & Qt::AlignHCenter)
      xoff = (rect.width() - line.advance) / 2;
    for (const Glyphs& run : line.runs) drawGlyphs(run, QPointF(rect.x() + xoff, rect.y() + yoff));
  }
  if (clip) {
    flushGlyphs();
    if (group) {
      cairo_pop_group_to_source(cr_);
      cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
      cairo_clip(cr_);
      cairo_paint(cr_);
    }
    cairo_restore(cr_);
  }
}

void CairoPdfCanvas::drawTextLine(const QTextLine& line, const QPointF& position) {
  for (const QGlyphRun& run : line.glyphRuns()) drawGlyphs(glyphsOf(run), position);
}

CairoPdfCanvas::Glyphs CairoPdfCanvas::glyphsOf(const QGlyphRun& run) {
  Glyphs glyphs;
  const QList<quint32> indexes = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  glyphs.font = fontIndex(run.rawFont());
  if (glyphs.font < 0) glyphs.outlines = run.rawFont();
  glyphs.glyphs.reserve(size_t(indexes.size()));
  for (qsizetype i = 0; i < indexes.size(); ++i) glyphs.glyphs.push_back({indexes[i], positions[i].x(), positions[i].y()});
  return glyphs;
}

void CairoPdfCanvas::drawGlyphs(const Glyphs& run, const QPointF& position) {
  if (run.font >= 0) {
    std::vector<cairo_glyph_t>& glyphs = pending_[size_t(run.font)].glyphs;
    for (const cairo_glyph_t& g : run.glyphs) glyphs.push_back({g.index, position.x() + g.x, position.y() + g.y});
    return;
  }
  // Outlines in Qt's own coordinates (the glyph's origin at 0, 0).
  for (const cairo_glyph_t& g : run.glyphs) {
    const QPainterPath path = run.outlines.pathForGlyph(quint32(g.index));
    const QPointF at = position + QPointF(g.x, g.y);
    for (int e = 0; e < path.elementCount(); ++e) {
      const QPainterPath::Element el = path.elementAt(e);
      if (el.isMoveTo()) {
        cairo_move_to(cr_, at.x() + el.x, at.y() + el.y);
      } else if (el.isLineTo()) {
        cairo_line_to(cr_, at.x() + el.x, at.y() + el.y);
      } else if (el.isCurveTo() && e + 2 < path.elementCount()) {
        const QPainterPath::Element c2 = path.elementAt(e + 1), end = path.elementAt(e + 2);
        cairo_curve_to(cr_, at.x() + el.x, at.y() + el.y, at.x() + c2.x, at.y() + c2.y, at.x() + end.x,
                       at.y() + end.y);
        e += 2;
      }
    }
  }
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

int CairoPdfCanvas::fontIndex(const QRawFont& raw) {
  if (const auto it = fonts_.constFind(raw); it != fonts_.constEnd()) return *it;
  int index = -1;
  if (const FontFile file = findFontFile(raw); file.index >= 0) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.path.constData()));
    FcPatternAddInteger(pattern, FC_INDEX, file.index);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    cairo_save(cr_);
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, raw.pixelSize());
    cairo_scaled_font_t* scaled = cairo_scaled_font_reference(cairo_get_scaled_font(cr_));
    cairo_restore(cr_);
    cairo_font_face_destroy(face);
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
      index = int(pending_.size());
      pending_.push_back({scaled, {}});
    } else {
      cairo_scaled_font_destroy(scaled);
    }
  }
  fonts_.insert(raw, index);
  return index;
}

}  // namespace tarvo
