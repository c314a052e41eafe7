#pragma once
#include <QString>
#include <vector>

namespace tarvo {

// One lexical unit of an Oracle-dialect statement. Concatenating the texts of all tokens
// gives back the original statement exactly.
struct SqlToken {
  enum class Kind {
    Space,         // blanks and line breaks
    LineComment,   // "--" up to (not including) the line break
    BlockComment,  // "/* ... */"
    String,        // '...' with '' inside, or Oracle's q'[...]' (also n'...', nq'...')
    QuotedName,    // "..." with "" inside
    Word,          // identifier or keyword (letters, digits, _, $, #)
    Number,
    Bind,   // :name or :1
    Symbol  // operators and punctuation; "::", ":=", "||", "<=", ">=", "<>", "!=", "=>"
  };
  Kind kind;
  QString text;
  // A literal, quoted name or block comment that the text ends inside of.
  bool unterminated = false;

  bool significant() const { return kind != Kind::Space && kind != Kind::LineComment && kind != Kind::BlockComment; }
  bool isWord(const char* upper) const;  // a Word equal to `upper`, ignoring case
  bool isSymbol(const char* symbol) const { return kind == Kind::Symbol && text == QLatin1String(symbol); }
  QString bindName() const { return text.mid(1).toUpper(); }  // only for Bind
};

// The value of a String token's literal: quotes removed, '' read as ', q'[...]' unwrapped.
// An unterminated literal gives what is there.
QString stringLiteralValue(const QString& literal);
// The standard spelling '...' of a value, quotes doubled.
QString standardStringLiteral(const QString& value);

using SqlTokens = std::vector<SqlToken>;

// Splits a statement into tokens. Never fails: an unterminated literal, quoted name or
// block comment runs to the end of the text and is marked so.
class SqlLexer {
public:
  static SqlTokens tokenize(const QString& text);
  static QString join(const SqlTokens& tokens);
};

}
