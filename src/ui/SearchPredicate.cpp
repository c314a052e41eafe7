#include "SearchPredicate.h"

namespace tarvo::SearchPredicate {

namespace {

bool blankOrControl(QChar c) { return c.unicode() <= 0x20; }

QString mapAscii(const QString& text, char16_t from, char16_t to, int shift) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() >= from && c.unicode() <= to) c = QChar(char16_t(c.unicode() + shift));
  return out;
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

QString asciiUpper(const QString& text) { return mapAscii(text, u'a', u'z', -32); }
QString asciiLower(const QString& text) { return mapAscii(text, u'A', u'Z', 32); }

QString columnExpression(const QString& column, CaseMode mode) {
  switch (mode) {
    case CaseMode::Upper: return QStringLiteral("Upper(") + quoteIdentifier(column) + u')';
    case CaseMode::Lower: return QStringLiteral("Lower(") + quoteIdentifier(column) + u')';
    case CaseMode::Identical: break;
  }
  return quoteIdentifier(column);
}

QString conditionLine(const QString& column, CaseMode mode, const QString& operador,
                      const QString& typed) {
  QString value = typed;
  QString function;
  if (mode == CaseMode::Upper) {
    value = asciiUpper(typed);
    function = QStringLiteral("Upper");
  } else if (mode == CaseMode::Lower) {
    value = asciiLower(typed);
    function = QStringLiteral("Lower");
  }
  QString fragment = Predicado(operador, value);
  if (!function.isEmpty()) {
    // "LIKE 'x' " -> "LIKE Upper('x') ": the literal starts after the first blank.
    const qsizetype literal = fragment.indexOf(u' ') + 1;
    fragment = fragment.left(literal) + function + u'(' +
               fragment.mid(literal, fragment.size() - literal - 1) + QStringLiteral(") ");
  }
  return QStringLiteral("WHERE ") + columnExpression(column, mode) + u' ' + fragment;
}

}  // namespace tarvo::SearchPredicate
