#include "SearchStatement.h"

#include "SearchPredicate.h"

#include <stdexcept>

namespace tarvo::SearchStatement {

QStringList wrap(const QString& sql) {
  return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kWhereMarker, kOrderByMarker};
}

QStringList wrapAliased(const QString& sql) {
  return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), kWhereMarker,
          kOrderByMarker};
}

namespace {

int lastLineWithBefore(const QStringList& lines, const QString& marker, qsizetype end) {
  for (qsizetype i = end - 1; i >= 0; --i)
    if (lines[i].contains(marker)) return int(i);
  return -1;
}

}  // namespace

int lastLineWith(const QStringList& lines, const QString& marker) {
  return lastLineWithBefore(lines, marker, lines.size());
}

void replaceCondition(QStringList& lines, const QString& condition) {
  const int o = lastLineWith(lines, kOrderByMarker);
  // The search part lies before the ordering: an ordering on a column whose name holds the
  // WHERE marker's text must not be taken for it.
  const int w = o < 0 ? -1 : lastLineWithBefore(lines, kWhereMarker, o);
  if (w < 0 || o < 0) throw std::logic_error("search statement without its marker lines");
  if (o - w > 0) lines.remove(w, o - w);
  lines.insert(w, kWhereMarker);
  lines.insert(w + 1, condition);
}

void replaceOrdering(QStringList& lines, const QString& orderLine) {
  const int o = lastLineWith(lines, kOrderByMarker);
  if (o < 0) throw std::logic_error("search statement without its marker lines");
  lines.remove(o, lines.size() - o);
  lines.append(kOrderByMarker);
  lines.append(orderLine);
}

QString orderByLine(const QString& column) {
  return QStringLiteral("ORDER BY ") + SearchPredicate::quoteIdentifier(column);
}

}  // namespace tarvo::SearchStatement
