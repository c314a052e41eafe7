#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tarvo::test {

// Poppler's command line tools over a PDF file written by a test. Each fails the test
// (and returns an empty value) when the tool fails.
int pdfPageCount(const QString& pdf);
QString pdfInfo(const QString& pdf, const QString& key);                   // pdfinfo's line "key: ...", e.g. "Title"
QSizeF pdfPageSizePoints(const QString& pdf);                              // of the first page
QString pdfText(const QString& pdf, int firstPage = 0, int lastPage = 0);  // -layout; 0: all
// Every word with its box in points from the page's top left corner (pdftotext -bbox).
struct PdfWord {
  int page = 0;  // from 1
  QString text;
  QRectF box;
};
QList<PdfWord> pdfWords(const QString& pdf);
// The fonts of a PDF as pdffonts lists them, the subset's tag ("ABCDEF+") left out of the name.
struct PdfFont {
  QString name, type;
  bool embedded = false, subset = false, unicode = false;
};
QList<PdfFont> pdfFonts(const QString& pdf);
QString pdfToPng(const QString& pdf, int page, const QString& pngBase, int dpi = 100);  // the PNG's path

}  // namespace tarvo::test
