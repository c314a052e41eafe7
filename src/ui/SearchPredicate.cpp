#include "SearchPredicate.h"

#include <QList>

namespace tarvo::SearchPredicate {

namespace {

bool blankOrControl(QChar c) { return c.unicode() <= 0x20; }

// Code point by code point, as the server's upper() and lower() map them: "ß" stays one
// letter instead of becoming "SS".
template <typename Map>
QString mapCodePoints(const QString& text, Map map) {
  QList<uint> points = text.toUcs4();
  for (uint& p : points) p = map(p);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

QString quoted(const QString& text, QChar quote) {
  QString out;
  out.reserve(text.size() + 2);
  out += quote;
  for (QChar c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

}  // namespace

QString stripBlanks(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && blankOrControl(text[begin])) ++begin;
  while (end > begin && blankOrControl(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QString quoteLiteral(const QString& text) { return quoted(text, u'\''); }
QString quoteIdentifier(const QString& name) { return quoted(name, u'"'); }

QString Predicado(const QString& operador, const QString& valor) {
  const QString v = stripBlanks(valor);
  const QString percent = QStringLiteral("%");
  if (operador == u"Contendo") return QStringLiteral("LIKE ") + quoteLiteral(percent + v + percent) + u' ';
  if (operador == u"Iniciado") return QStringLiteral("LIKE ") + quoteLiteral(v + percent) + u' ';
  if (operador == u"Finalizado") return QStringLiteral("LIKE ") + quoteLiteral(percent + v) + u' ';
  return operador + u' ' + quoteLiteral(v) + u' ';
}

QString upperCase(const QString& text) {
  return mapCodePoints(text, [](uint c) { return uint(QChar::toUpper(char32_t(c))); });
}
QString lowerCase(const QString& text) {
  return mapCodePoints(text, [](uint c) { return uint(QChar::toLower(char32_t(c))); });
}

QString columnExpression(const QString& column, CaseMode mode) {
  switch (mode) {
    case CaseMode::Upper: return QStringLiteral("Upper(") + quoteIdentifier(column) + u')';
    case CaseMode::Lower: return QStringLiteral("Lower(") + quoteIdentifier(column) + u')';
    case CaseMode::Identical: break;
  }
  return quoteIdentifier(column);
}

QString conditionLine(const QString& column, CaseMode mode, const QString& operador, const QString& typed) {
  QString value = typed;
  if (mode == CaseMode::Upper)
    value = upperCase(typed);
  else if (mode == CaseMode::Lower)
    value = lowerCase(typed);
  return QStringLiteral("WHERE ") + columnExpression(column, mode) + u' ' + Predicado(operador, value);
}

}  // namespace tarvo::SearchPredicate
