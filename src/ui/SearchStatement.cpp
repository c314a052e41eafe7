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

int lastLineWith(const QStringList& lines, const QString& marker) {
  for (qsizetype i = lines.size() - 1; i >= 0; --i)
    if (lines[i].contains(marker)) return int(i);
  return -1;
}

void replaceCondition(QStringList& lines, const QString& condition) {
  const int w = lastLineWith(lines, kWhereMarker);
  const int o = lastLineWith(lines, kOrderByMarker);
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
