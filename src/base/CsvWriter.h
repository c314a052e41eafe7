#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace tarvo {

// Rows of text as CSV the way Brazilian spreadsheets open it: UTF-8 with a byte-order mark
// (without it Excel reads the file as Windows-1252), ";" between cells, CRLF after each row.
// A cell holding the separator, a quote, a line break or leading/trailing blanks is quoted,
// its quotes doubled (RFC 4180); line breaks inside a quoted cell stay as they are.
class CsvWriter {
public:
  static constexpr QChar kSeparator = u';';

  explicit CsvWriter(QIODevice& out);
  void writeRow(const QStringList& cells);  // the first row also writes the byte-order mark

  static QString quoted(const QString& cell);
  // A text (never a number or a date) as a spreadsheet must read it: one starting with
  // "=", "+", "-", "@", a tab or a carriage return may be run as a formula, so it gets a
  // leading apostrophe, which spreadsheets take as "this is text".
  static QString textCell(const QString& text);

private:
  QIODevice& out_;
  bool started_ = false;
};

}
