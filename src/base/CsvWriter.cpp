#include "CsvWriter.h"

#include <QIODevice>
#include <stdexcept>

namespace tarvo {

CsvWriter::CsvWriter(QIODevice& out) : out_(out) {}

QString CsvWriter::quoted(const QString& cell) {
  const bool needsQuotes = cell.contains(kSeparator) || cell.contains(u'"') || cell.contains(u'\n') ||
                           cell.contains(u'\r') ||
                           (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()));
  if (!needsQuotes) return cell;
  QString q = cell;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

QString CsvWriter::textCell(const QString& text) {
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  if (!text.isEmpty() && formulaStarts.contains(text.front())) return u'\'' + text;
  return text;
}

void CsvWriter::writeRow(const QStringList& cells) {
  QByteArray line;
  if (!started_) line = QByteArrayLiteral("\xEF\xBB\xBF");
  started_ = true;
  QStringList quotedCells;
  quotedCells.reserve(cells.size());
  for (const QString& c : cells) quotedCells.push_back(quoted(c));
  line += quotedCells.join(kSeparator).toUtf8();
  line += "\r\n";
  if (out_.write(line) != line.size()) throw std::runtime_error(out_.errorString().toStdString());
}

}
