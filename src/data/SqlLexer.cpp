#include "SqlLexer.h"

namespace tarvo {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

QChar closingDelimiter(QChar open) {
  switch (open.unicode()) {
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    case u'(': return u')';
    default: return open;
  }
}

class Scanner {
public:
  explicit Scanner(const QString& text) : s_(text) {}

  SqlTokens run() {
    SqlTokens out;
    out.reserve(size_t(s_.size() / 3));  // about one token per three characters of SQL
    while (pos_ < s_.size()) out.push_back(next());
    return out;
  }

private:
  QChar at(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }

  SqlToken take(SqlToken::Kind kind, qsizetype end, bool unterminated = false) {
    SqlToken t{kind, s_.mid(pos_, end - pos_), unterminated};
    pos_ = end;
    return t;
  }

  // Quoted text; one that runs to the end of the input without its closing quote is marked.
  SqlToken takeQuoted(SqlToken::Kind kind, QChar quote) {
    const qsizetype end = quotedEnd(quote);
    return end > s_.size() ? take(kind, s_.size(), true) : take(kind, end);
  }

  // Quoted text where the quote character doubled stands for itself.
  qsizetype quotedEnd(QChar quote) const {
    qsizetype i = pos_ + 1;
    while (i < s_.size()) {
      if (s_[i] == quote) {
        if (at(i + 1) == quote) {
          i += 2;
          continue;
        }
        return i + 1;
      }
      ++i;
    }
    return s_.size() + 1;  // unterminated: the caller takes up to the end
  }

  // Oracle's alternative quoting q'X...X' (also nq'...'): X is any character but a blank;
  // an opening bracket closes with its partner. Returns where the literal ends, or -1 when
  // s_[pos_] does not start one.
  qsizetype alternativeQuoteEnd() const {
    qsizetype q = pos_;
    if (at(q) == u'n' || at(q) == u'N') ++q;
    if ((at(q) != u'q' && at(q) != u'Q') || at(q + 1) != u'\'') return -1;
    const qsizetype open = q + 2;
    if (open >= s_.size() || isSpace(s_[open])) return -1;
    const QChar close = closingDelimiter(s_[open]);
    for (qsizetype i = open + 1; i + 1 < s_.size(); ++i)
      if (s_[i] == close && s_[i + 1] == u'\'') return i + 2;
    return s_.size() + 1;  // unterminated: the caller takes up to the end
  }

  qsizetype whileWord(qsizetype i) const {
    while (i < s_.size() && isWordChar(s_[i])) ++i;
    return i;
  }

  qsizetype numberEnd() const {
    qsizetype i = pos_;
    while (at(i).isDigit()) ++i;
    if (at(i) == u'.' && at(i + 1).isDigit()) {
      ++i;
      while (at(i).isDigit()) ++i;
    }
    if ((at(i) == u'e' || at(i) == u'E') &&
        (at(i + 1).isDigit() || ((at(i + 1) == u'+' || at(i + 1) == u'-') && at(i + 2).isDigit()))) {
      i += 2;
      while (at(i).isDigit()) ++i;
    }
    return i;
  }

  SqlToken next() {
    using K = SqlToken::Kind;
    const QChar c = s_[pos_];
    const QChar n = at(pos_ + 1);
    if (isSpace(c)) {
      qsizetype i = pos_;
      while (i < s_.size() && isSpace(s_[i])) ++i;
      return take(K::Space, i);
    }
    if (c == u'-' && n == u'-') {
      qsizetype i = pos_;
      while (i < s_.size() && s_[i] != u'\n' && s_[i] != u'\r') ++i;
      return take(K::LineComment, i);
    }
    if (c == u'/' && n == u'*') {
      const qsizetype close = s_.indexOf(QLatin1String("*/"), pos_ + 2);
      return close < 0 ? take(K::BlockComment, s_.size(), true) : take(K::BlockComment, close + 2);
    }
    if (c == u'\'') return takeQuoted(K::String, c);
    if (c == u'"') return takeQuoted(K::QuotedName, c);
    if (const qsizetype end = alternativeQuoteEnd(); end > 0)
      return end > s_.size() ? take(K::String, s_.size(), true) : take(K::String, end);
    if (isWordStart(c)) return take(K::Word, whileWord(pos_));
    if (c.isDigit() || (c == u'.' && n.isDigit())) return take(K::Number, numberEnd());
    if (c == u':') {
      if (n == u':' || n == u'=') return take(K::Symbol, pos_ + 2);
      if (isWordChar(n)) return take(K::Bind, whileWord(pos_ + 1));
      return take(K::Symbol, pos_ + 1);
    }
    static const char* const pairs[] = {"||", "<=", ">=", "<>", "!=", "=>"};
    for (const char* p : pairs)
      if (c == QLatin1Char(p[0]) && n == QLatin1Char(p[1])) return take(K::Symbol, pos_ + 2);
    return take(K::Symbol, pos_ + 1);
  }

  const QString& s_;
  qsizetype pos_ = 0;
};

}

bool SqlToken::isWord(const char* upper) const {
  return kind == Kind::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

SqlTokens SqlLexer::tokenize(const QString& text) { return Scanner(text).run(); }

QString SqlLexer::join(const SqlTokens& tokens) {
  QString out;
  for (const auto& t : tokens) out += t.text;
  return out;
}

QString stringLiteralValue(const QString& literal) {
  qsizetype i = 0;
  if (literal.startsWith(u'n') || literal.startsWith(u'N')) ++i;
  if ((literal.mid(i, 1) == u"q" || literal.mid(i, 1) == u"Q") && literal.mid(i + 1, 1) == u"'") {
    const qsizetype open = i + 2;
    if (open >= literal.size()) return {};
    const qsizetype n = literal.size();
    const bool terminated =
        n >= open + 3 && literal[n - 1] == u'\'' && literal[n - 2] == closingDelimiter(literal[open]);
    return literal.mid(open + 1, n - open - 1 - (terminated ? 2 : 0));
  }
  QString value;
  for (qsizetype k = literal.indexOf(u'\'') + 1; k > 0 && k < literal.size(); ++k) {
    if (literal[k] != u'\'') {
      value += literal[k];
      continue;
    }
    if (k + 1 < literal.size() && literal[k + 1] == u'\'') {
      value += u'\'';
      ++k;
      continue;
    }
    break;
  }
  return value;
}

QString standardStringLiteral(const QString& value) {
  QString out(u'\'');
  for (QChar c : value) {
    if (c == u'\'') out += u'\'';
    out += c;
  }
  return out + u'\'';
}

}
