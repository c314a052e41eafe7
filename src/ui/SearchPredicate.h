#pragma once
#include <QString>

namespace tarvo {

// The search condition of the search dialogs, built from what the user typed. Pure
// functions over strings: no widget, no connection. A typed value only ever becomes a
// string literal with its single quotes doubled, so nothing typed can end the literal.
namespace SearchPredicate {

enum class CaseMode { Upper, Lower, Identical };  // "&Maiúsculas", "Mi&núsculas", "&Idêntico"

// Leading and trailing blanks and control characters (everything up to U+0020) removed.
QString stripBlanks(const QString& text);
// 'text' with every single quote doubled.
QString quoteLiteral(const QString& text);
// "name" with every double quote doubled.
QString quoteIdentifier(const QString& name);

// The comparison fragment: LIKE or the operator, a blank, the literal, a trailing blank.
// "Contendo" -> LIKE '%v%', "Iniciado" -> LIKE 'v%', "Finalizado" -> LIKE '%v', any other
// operator text as given with 'v'. Percent and underscore keep their pattern meaning.
QString Predicado(const QString& operador, const QString& valor);

// Unicode case mapping, one code point at a time (as the database's Upper and Lower map a
// column): typed "são" becomes "SÃO", so it finds "SÃO PAULO" and, through Upper("NOME"),
// "São Paulo". The literal stays a plain literal, as Oracle receives it.
QString upperCase(const QString& text);
QString lowerCase(const QString& text);

// The column as the case mode compares it: Upper("COL"), Lower("COL") or "COL".
QString columnExpression(const QString& column, CaseMode mode);

// The whole condition line: WHERE, the column expression, the comparison. Under Upper and
// Lower the typed value changes case here (upperCase / lowerCase) before it becomes the
// literal: WHERE Upper("NOME") LIKE '%SÃO%' .
QString conditionLine(const QString& column, CaseMode mode, const QString& operador, const QString& typed);

// The operators of the search panel, in the order of the lists (the lists show the words
// in the user's language, context "SearchPredicate").
inline const char* const kOperators5[] = {QT_TRANSLATE_NOOP("SearchPredicate", "Iniciado"),
                                          QT_TRANSLATE_NOOP("SearchPredicate", "Finalizado"),
                                          QT_TRANSLATE_NOOP("SearchPredicate", "Contendo"),
                                          "=",
                                          "<",
                                          "<=",
                                          ">",
                                          ">=",
                                          "<>"};
inline const char* const kOperators2[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

}  // namespace SearchPredicate

}  // namespace tarvo
