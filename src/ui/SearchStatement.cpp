#include "SearchStatement.h"

#include "SearchPredicate.h"

#include <stdexcept>

namespace tarvo::SearchStatement {

QStringList wrap(const QString& sql) {
  return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kWhereMarker, kOrderByMarker};
}

QStringList wrapAliased(const QString& sql) {
  return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), kWhereMarker, kOrderByMarker};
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

QStringList orderedBy(const QStringList& lines, const QString& column) {
  QStringList ordered = lines;
  replaceOrdering(ordered, orderByLine(column));
  return ordered;
}

QString toggledOrderByTitle(const QStringList& lines, const QString& column) {
  QString S;
  for (const QString& line : lines) S += line + QStringLiteral("\r\n");
  const qsizetype L = S.size();
  const QString lower = S.toLower();
  const qsizetype pw = lower.indexOf(QStringLiteral("where")) + 1;  // 1-based, 0 absent
  const qsizetype po = lower.indexOf(QStringLiteral("order by")) + 1;
  // Characters from..to, 1-based and inclusive; empty when the range is empty.
  auto chars = [&S](qsizetype from, qsizetype to) { return to >= from ? S.mid(from - 1, to - from + 1) : QString(); };
  QString head = S;
  if (pw > 0)
    head = S.left(pw - 1);
  else if (po > 0)
    head = S.left(po - 1);
  // The keyword and one character after it are skipped; L - 2 leaves out the last CR LF.
  QString condition;
  if (pw > 0 && po == 0)
    condition = chars(pw + 6, L - 2);
  else if (pw > 0 && po > 0)
    condition = chars(pw + 6, po - 1);
  const QString order = po > 0 ? chars(po + 9, L - 2) : QString();

  QString text = head;
  if (!condition.isEmpty()) text += QStringLiteral(" where ") + SearchPredicate::stripBlanks(condition);
  const QString quotedName = SearchPredicate::quoteIdentifier(column);
  const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
  const QString direction = S.contains(QStringLiteral(" order by ") + quotedName + ascending)
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : ascending;
  if (order != quotedName) text += QStringLiteral(" order by ") + quotedName + direction;
  return text;
}

}  // namespace tarvo::SearchStatement
