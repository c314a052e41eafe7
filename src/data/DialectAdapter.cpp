#include "DialectAdapter.h"

#include "DataLayerError.h"

#include "SqlLexer.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tarvo {

namespace {

using K = SqlToken::Kind;

int nextSig(const SqlTokens& t, int i) {
  for (int k = i + 1; k < int(t.size()); ++k)
    if (t[k].significant()) return k;
  return -1;
}

int prevSig(const SqlTokens& t, int i) {
  for (int k = i - 1; k >= 0; --k)
    if (t[k].significant()) return k;
  return -1;
}

int firstSig(const SqlTokens& t) { return nextSig(t, -1); }

bool sigIs(const SqlTokens& t, int i, const char* symbol) { return i >= 0 && t[i].isSymbol(symbol); }

int matchingParen(const SqlTokens& t, int open) {
  int depth = 0;
  for (int k = open; k < int(t.size()); ++k) {
    if (t[k].isSymbol("("))
      ++depth;
    else if (t[k].isSymbol(")") && --depth == 0)
      return k;
  }
  return -1;
}

SqlToken word(const QString& s) { return {K::Word, s}; }
SqlToken symbol(const char* s) { return {K::Symbol, QString::fromLatin1(s)}; }
SqlToken space() { return {K::Space, QStringLiteral(" ")}; }

void trimSpace(SqlTokens& t) {
  while (!t.empty() && t.back().kind == K::Space) t.pop_back();
  const auto lead = std::find_if(t.begin(), t.end(), [](const SqlToken& x) { return x.kind != K::Space; });
  t.erase(t.begin(), lead);
}

// ---- rules -----------------------------------------------------------------------------

// SET ROLE r IDENTIFIED BY p -> SET ROLE r
void dropRolePassword(SqlTokens& t) {
  const int set = firstSig(t);
  const int role = nextSig(t, set);
  if (set < 0 || !t[set].isWord("SET") || role < 0 || !t[role].isWord("ROLE")) return;
  for (int k = role + 1; k < int(t.size()); ++k) {
    if (!t[k].isWord("IDENTIFIED")) continue;
    int from = k;
    while (from > 0 && t[from - 1].kind == K::Space) --from;
    t.erase(t.begin() + from, t.end());
    return;
  }
}

// DELETE tbl -> DELETE FROM tbl
void addDeleteFrom(SqlTokens& t) {
  const int del = firstSig(t);
  if (del < 0 || !t[del].isWord("DELETE")) return;
  const int target = nextSig(t, del);
  if (target < 0 || t[target].isWord("FROM")) return;
  if (t[target].kind != K::Word && t[target].kind != K::QuotedName) return;
  t.insert(t.begin() + target, {word(QStringLiteral("FROM")), space()});
}

// For each "(" the index of its ")" and the other way round (-1 when unbalanced).
std::vector<int> matchingParens(const SqlTokens& t) {
  std::vector<int> match(t.size(), -1), open;
  for (int k = 0; k < int(t.size()); ++k) {
    if (t[k].isSymbol("(")) {
      open.push_back(k);
    } else if (t[k].isSymbol(")") && !open.empty()) {
      match[k] = open.back();
      match[open.back()] = k;
      open.pop_back();
    }
  }
  return match;
}

// Each rule below reads the tokens once and writes a new list: inserting into or erasing
// from the middle of the list would make long statements cost quadratic time.

// owner.package.routine -> owner.package$routine(), and bare SYSDATE -> SYSDATE()
void rewriteRoutineNames(SqlTokens& t) {
  SqlTokens out;
  out.reserve(t.size());
  for (int i = 0; i < int(t.size()); ++i) {
    const bool afterDot = !out.empty() && out.back().isSymbol(".");
    if (t[i].kind != K::Word || afterDot) {
      out.push_back(std::move(t[i]));
      continue;
    }
    const bool threePart = i + 4 < int(t.size()) && t[i + 1].isSymbol(".") && t[i + 2].kind == K::Word &&
                           t[i + 3].isSymbol(".") && t[i + 4].kind == K::Word &&
                           !(i + 5 < int(t.size()) && t[i + 5].isSymbol("."));
    const bool sysdate = !threePart && t[i].isWord("SYSDATE");
    if (threePart) {
      out.push_back(word(t[i].text + u'.' + t[i + 2].text + u'$' + t[i + 4].text));
      i += 4;
    } else {
      out.push_back(std::move(t[i]));
    }
    if ((threePart || sysdate) && !sigIs(t, nextSig(t, i), "(")) {
      out.push_back(symbol("("));
      out.push_back(symbol(")"));
    }
  }
  t = std::move(out);
}

bool closesWithoutAlias(const SqlTokens& t, int close) {
  const int after = nextSig(t, close);
  if (after < 0) return true;
  const SqlToken& a = t[after];
  if (a.isSymbol(")") || a.isSymbol(";") || a.isSymbol(",")) return true;
  static const char* const clauseWords[] = {"WHERE", "ORDER",  "GROUP",   "HAVING", "UNION",   "INTERSECT",
                                            "MINUS", "EXCEPT", "CONNECT", "START",  "JOIN",    "INNER",
                                            "LEFT",  "RIGHT",  "FULL",    "CROSS",  "NATURAL", "ON",
                                            "USING", "LIMIT",  "OFFSET",  "FETCH",  "FOR",     "WINDOW"};
  return std::any_of(std::begin(clauseWords), std::end(clauseWords), [&](const char* w) { return a.isWord(w); });
}

// FROM( select ... ) WHERE ... -> FROM( select ... ) tarvo_dt1 WHERE ...
void aliasDerivedTables(SqlTokens& t) {
  const std::vector<int> match = matchingParens(t);
  std::vector<int> aliasAfter(t.size(), 0);  // alias number to add after that ")"
  int count = 0;
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isSymbol("(")) continue;
    const int before = prevSig(t, i);
    if (before < 0 || !(t[before].isWord("FROM") || t[before].isWord("JOIN"))) continue;
    const int inner = nextSig(t, i);
    if (inner < 0 || !(t[inner].isWord("SELECT") || t[inner].isWord("WITH") || t[inner].isSymbol("("))) continue;
    const int close = match[i];
    if (close < 0 || !closesWithoutAlias(t, close)) continue;
    aliasAfter[close] = ++count;
  }
  if (count == 0) return;
  SqlTokens out;
  out.reserve(t.size() + 3 * count);
  for (int i = 0; i < int(t.size()); ++i) {
    const bool nextIsSpace = i + 1 < int(t.size()) && t[i + 1].kind == K::Space;
    const bool atEnd = i + 1 == int(t.size());
    out.push_back(std::move(t[i]));
    if (!aliasAfter[i]) continue;
    out.push_back(space());
    out.push_back(word(QStringLiteral("tarvo_dt%1").arg(aliasAfter[i])));
    if (!atEnd && !nextIsSpace) out.push_back(space());
  }
  t = std::move(out);
}

bool isSetOperatorOrOrder(const SqlToken& tok) {
  return tok.isWord("UNION") || tok.isWord("INTERSECT") || tok.isWord("MINUS") || tok.isWord("EXCEPT") ||
         tok.isWord("ORDER");
}

// What must stay of the tokens between WHERE and the 1 of "ROWNUM = 1": the comments, and
// the line breaks, so that line numbers hold.
void keepCommentsAndLineBreaks(const SqlTokens& t, int from, int to, SqlTokens& out) {
  for (int k = from; k < to; ++k) {
    if (t[k].kind == K::LineComment || t[k].kind == K::BlockComment) {
      out.push_back(space());
      out.push_back(t[k]);
    } else if (t[k].kind == K::Space) {
      const auto breaks = t[k].text.count(u'\n');
      if (breaks) out.push_back({K::Space, QString(breaks, u'\n')});
    }
  }
  // A line comment runs to the end of its line: the 1 must start a new one.
  if (out.back().kind == K::LineComment) out.push_back({K::Space, QStringLiteral("\n")});
}

// WHERE ROWNUM = 1 at the end of a query level -> LIMIT 1
void rownumToLimit(SqlTokens& t) {
  SqlTokens out;
  out.reserve(t.size());
  // Per open query level: has it seen a set operator or ORDER BY yet?
  std::vector<bool> levelHasSetOrOrder{false};
  for (int i = 0; i < int(t.size()); ++i) {
    const SqlToken& tok = t[i];
    if (tok.isSymbol("(")) {
      levelHasSetOrOrder.push_back(false);
    } else if (tok.isSymbol(")")) {
      if (levelHasSetOrOrder.size() > 1) levelHasSetOrOrder.pop_back();
    } else if (isSetOperatorOrOrder(tok)) {
      levelHasSetOrOrder.back() = true;
    } else if (tok.isWord("WHERE") && !levelHasSetOrOrder.back()) {
      const int rn = nextSig(t, i), eq = rn < 0 ? -1 : nextSig(t, rn), one = eq < 0 ? -1 : nextSig(t, eq);
      const bool rownumOne =
          one >= 0 && t[rn].isWord("ROWNUM") && t[eq].isSymbol("=") && t[one].kind == K::Number && t[one].text == u"1";
      const int after = rownumOne ? nextSig(t, one) : -1;
      if (rownumOne && (after < 0 || t[after].isSymbol(")") || t[after].isSymbol(";"))) {
        out.push_back(word(QStringLiteral("LIMIT")));
        keepCommentsAndLineBreaks(t, i + 1, one, out);
        if (out.back().kind != K::Space) out.push_back(space());
        out.push_back(SqlToken{K::Number, QStringLiteral("1")});
        i = one;
        continue;
      }
    }
    out.push_back(tok);
  }
  t = std::move(out);
}

bool endsLikePattern(const SqlToken& tok) {
  static const char* const words[] = {
      "AND",    "OR",      "NOT",   "IS",    "IN",    "BETWEEN", "LIKE",   "ESCAPE", "THEN",      "ELSE",
      "WHEN",   "END",     "FROM",  "WHERE", "GROUP", "ORDER",   "HAVING", "UNION",  "INTERSECT", "MINUS",
      "EXCEPT", "CONNECT", "START", "FETCH", "LIMIT", "OFFSET",  "FOR",    "INTO",   "RETURNING", "LOOP"};
  static const char* const symbols[] = {")", ",", ";", "=", "<", ">", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};
  if (tok.kind == K::Word)
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return tok.isWord(w); });
  return tok.kind == K::Symbol &&
         std::any_of(std::begin(symbols), std::end(symbols), [&](const char* s) { return tok.isSymbol(s); });
}

// Index of the last token of the pattern that starts after `like`, or -1 when it already has
// its ESCAPE or there is none. A parenthesised group or a CASE ... END is one operand.
int likePatternEnd(const SqlTokens& t, const std::vector<int>& match, int like) {
  int last = -1;
  for (int k = like + 1; k < int(t.size()); ++k) {
    if (!t[k].significant()) continue;
    if (t[k].isSymbol("(") && match[k] > k) {
      last = k = match[k];
      continue;
    }
    if (t[k].isWord("CASE")) {
      int depth = 0;
      for (; k < int(t.size()); ++k) {
        if (t[k].isWord("CASE"))
          ++depth;
        else if (t[k].isWord("END") && --depth == 0)
          break;
      }
      if (k == int(t.size())) return -1;
      last = k;
      continue;
    }
    if (endsLikePattern(t[k])) return t[k].isWord("ESCAPE") ? -1 : last;
    last = k;
  }
  return last;
}

// x LIKE p -> x LIKE p ESCAPE '': Oracle's LIKE has no escape character unless one is named,
// the stand-in's takes the backslash. A typed "C:\" must find "C:\temp", and a trailing
// backslash must not make the pattern invalid.
void likeWithoutEscape(SqlTokens& t) {
  if (std::none_of(t.begin(), t.end(), [](const SqlToken& x) { return x.isWord("LIKE"); })) return;
  const std::vector<int> match = matchingParens(t);
  std::vector<bool> escapeAfter(t.size(), false);
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isWord("LIKE")) continue;
    const int end = likePatternEnd(t, match, i);
    if (end >= 0) escapeAfter[end] = true;
  }
  SqlTokens out;
  out.reserve(t.size() + 8);
  for (int i = 0; i < int(t.size()); ++i) {
    out.push_back(std::move(t[i]));
    if (!escapeAfter[i]) continue;
    out.push_back(space());
    out.push_back(word(QStringLiteral("ESCAPE")));
    out.push_back(space());
    out.push_back(SqlToken{K::String, QStringLiteral("''")});
  }
  t = std::move(out);
}

// "NOME" -> "nome"
void lowerCapitalQuotedNames(SqlTokens& t) {
  for (auto& tok : t) {
    if (tok.kind != K::QuotedName || tok.text.size() < 3) continue;
    const QString inner = tok.text.mid(1, tok.text.size() - 2);
    const bool hasLower = std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.isLower(); });
    const bool hasUpper = std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.isUpper(); });
    if (hasUpper && !hasLower) tok.text = u'"' + inner.toLower() + u'"';
  }
}

bool isAlternativeQuote(const SqlToken& tok) {
  if (tok.kind != K::String || tok.text.startsWith(u'\'')) return false;
  const bool national = tok.text[0] == u'n' || tok.text[0] == u'N';
  const QChar q = tok.text[national ? 1 : 0];
  return q == u'q' || q == u'Q';  // N'...' is standard already
}

// Oracle's q'[...]' to the standard spelling, the only one the server knows. A literal
// next to it is kept apart by a blank: 'a''b' would read as one literal.
void standardiseStringLiterals(SqlTokens& t) {
  if (std::none_of(t.begin(), t.end(), isAlternativeQuote)) return;
  SqlTokens out;
  out.reserve(t.size());
  for (int i = 0; i < int(t.size()); ++i) {
    if (!isAlternativeQuote(t[i])) {
      out.push_back(std::move(t[i]));
      continue;
    }
    const bool national = t[i].text[0] == u'n' || t[i].text[0] == u'N';
    if (!national && !out.empty() && out.back().text.endsWith(u'\'')) out.push_back(space());
    out.push_back({K::String, (national ? QStringLiteral("N") : QString()) +
                                  standardStringLiteral(stringLiteralValue(t[i].text))});
    if (i + 1 < int(t.size()) && t[i + 1].text.startsWith(u'\'')) out.push_back(space());
  }
  t = std::move(out);
}

bool endsLikeAWord(const SqlTokens& out) {
  if (out.empty() || out.back().text.isEmpty()) return false;
  const QChar last = out.back().text.back();
  return last.isLetterOrNumber() || last == u'_' || last == u'$' || last == u'#';
}

// :name -> $n; returns the names in $ order. "SELECT:a" keeps the two apart: "SELECT $1".
QStringList numberBinds(SqlTokens& t, bool rewrite) {
  QStringList names;
  QHash<QString, int> numbers;
  SqlTokens out;
  if (rewrite) out.reserve(t.size());
  for (auto& tok : t) {
    if (tok.kind == K::Bind) {
      const QString name = tok.bindName();
      auto it = numbers.find(name);
      if (it == numbers.end()) {
        names.append(name);
        it = numbers.insert(name, int(names.size()));
      }
      if (rewrite) {
        if (endsLikeAWord(out)) out.push_back(space());
        tok.text = u'$' + QString::number(it.value());
      }
    }
    if (rewrite) out.push_back(std::move(tok));
  }
  if (rewrite) t = std::move(out);
  return names;
}

// ---- blocks ----------------------------------------------------------------------------

// Positions of BEGIN and END in "BEGIN ... END;", or {-1,-1}.
std::pair<int, int> blockBounds(const SqlTokens& t) {
  const int begin = firstSig(t);
  if (begin < 0 || !t[begin].isWord("BEGIN")) return {-1, -1};
  int last = -1;
  for (int k = int(t.size()) - 1; k >= 0 && last < 0; --k)
    if (t[k].significant()) last = k;
  int end = last;
  if (t[last].isSymbol(";")) end = prevSig(t, last);
  if (end <= begin || !t[end].isWord("END")) return {-1, -1};
  return {begin, end};
}

std::vector<SqlTokens> splitPieces(const SqlTokens& t, int begin, int end) {
  std::vector<SqlTokens> pieces(1);
  int depth = 0;
  for (int k = begin + 1; k < end; ++k) {
    if (t[k].isSymbol("(")) ++depth;
    if (t[k].isSymbol(")")) --depth;
    if (depth == 0 && t[k].isSymbol(";")) {
      pieces.emplace_back();
      continue;
    }
    pieces.back().push_back(t[k]);
  }
  for (auto& p : pieces) trimSpace(p);
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const SqlTokens& p) { return firstSig(p) < 0; }),
               pieces.end());
  return pieces;
}

std::vector<int> significantIndexes(const SqlTokens& t) {
  std::vector<int> idx;
  for (int k = 0; k < int(t.size()); ++k)
    if (t[k].significant()) idx.push_back(k);
  return idx;
}

bool isAlone(const SqlTokens& t, const char* keyword, const char* optionalSecond = nullptr) {
  const auto s = significantIndexes(t);
  if (s.empty() || !t[s[0]].isWord(keyword)) return false;
  return s.size() == 1 || (optionalSecond && s.size() == 2 && t[s[1]].isWord(optionalSecond));
}

// After the routine-name rewrite: name[.name] then, optionally, one parenthesised list
// that ends the piece. Returns the index of the last name token, or -1.
int routineNameEnd(const SqlTokens& t) {
  const auto s = significantIndexes(t);
  size_t k = 0;
  if (s.empty() || t[s[0]].kind != K::Word) return -1;
  static const char* const statements[] = {"SELECT", "INSERT",    "UPDATE", "DELETE", "MERGE",   "SET",
                                           "LOCK",   "SAVEPOINT", "NULL",   "COMMIT", "ROLLBACK"};
  if (std::any_of(std::begin(statements), std::end(statements), [&](const char* w) { return t[s[0]].isWord(w); }))
    return -1;
  while (k + 2 < s.size() && t[s[k + 1]].isSymbol(".") && t[s[k + 2]].kind == K::Word) k += 2;
  const int nameEnd = s[k];
  if (k + 1 == s.size()) return nameEnd;
  if (!t[s[k + 1]].isSymbol("(")) return -1;
  return matchingParen(t, s[k + 1]) == s.back() ? nameEnd : -1;
}

AdaptedStatement adaptPiece(SqlTokens t, bool inBlock) {
  AdaptedStatement st;
  if (inBlock && isAlone(t, "COMMIT", "WORK")) {
    st.kind = AdaptedStatement::Kind::Commit;
    st.text = QStringLiteral("COMMIT");
    return st;
  }
  if (inBlock && isAlone(t, "ROLLBACK", "WORK")) {
    st.kind = AdaptedStatement::Kind::Rollback;
    st.text = QStringLiteral("ROLLBACK");
    return st;
  }
  dropRolePassword(t);
  addDeleteFrom(t);
  rewriteRoutineNames(t);
  aliasDerivedTables(t);
  rownumToLimit(t);
  likeWithoutEscape(t);
  lowerCapitalQuotedNames(t);
  standardiseStringLiterals(t);
  if (inBlock) {
    const int nameEnd = routineNameEnd(t);
    if (nameEnd >= 0) {
      st.kind = AdaptedStatement::Kind::Call;
      if (!sigIs(t, nextSig(t, nameEnd), "(")) t.insert(t.begin() + nameEnd + 1, {symbol("("), symbol(")")});
      t.insert(t.begin(), {word(QStringLiteral("CALL")), space()});
    }
  }
  st.paramNames = numberBinds(t, true);
  st.text = SqlLexer::join(t);
  return st;
}

bool isNullStatement(const SqlTokens& t) { return isAlone(t, "NULL"); }

}

QStringList AdaptedBatch::paramNames() const {
  QStringList all;
  QSet<QString> seen;
  for (const auto& s : statements)
    for (const auto& n : s.paramNames)
      if (!seen.contains(n)) {
        seen.insert(n);
        all.append(n);
      }
  return all;
}

QString AdaptedBatch::reportedColumnName(const QString& serverName) const {
  if (!foldsColumnNames) return serverName;
  const bool asciiCapital =
      std::any_of(serverName.begin(), serverName.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
  if (asciiCapital || quotedWithoutCapitals.contains(serverName)) return serverName;
  return serverName.toUpper();
}

namespace {

// Where the password of "IDENTIFIED BY" begins (the token after BY), or the end.
int passwordStart(const SqlTokens& t) {
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isWord("IDENTIFIED")) continue;
    const int by = nextSig(t, i);
    if (by >= 0 && t[by].isWord("BY")) return by + 1;
  }
  return int(t.size());
}

}

AdaptedBatch DialectAdapter::adapt(const QString& oracleText) const {
  SqlTokens tokens = SqlLexer::tokenize(oracleText);
  AdaptedBatch batch;
  if (dialect_ == Dialect::Oracle) {
    AdaptedStatement st;
    st.text = oracleText;
    st.paramNames = numberBinds(tokens, false);
    batch.statements.push_back(st);
    return batch;
  }
  // Rewriting around a literal, quoted name or comment that never closes would put our own
  // words inside it (an ESCAPE '' at the end of a LIKE, a CALL's parentheses) or send what
  // follows an open password quote: such a text is refused before anything is sent.
  // A role password may hold anything and is dropped with all that follows it.
  if (std::any_of(tokens.begin(), tokens.begin() + passwordStart(tokens),
                  [](const SqlToken& t) { return t.unterminated; }))
    throw DataLayerError("Instrução malformada: um literal, um nome entre aspas ou um comentário não termina.");
  batch.foldsColumnNames = true;
  for (const SqlToken& tok : tokens) {
    if (tok.kind != K::QuotedName || tok.text.size() < 3) continue;
    const QString inner = tok.text.mid(1, tok.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (std::none_of(inner.begin(), inner.end(), [](QChar c) { return c.isUpper(); }))
      batch.quotedWithoutCapitals.append(inner);
  }
  const auto [begin, end] = blockBounds(tokens);
  if (begin < 0) {
    batch.statements.push_back(adaptPiece(tokens, false));
    return batch;
  }
  batch.isBlock = true;
  for (auto& piece : splitPieces(tokens, begin, end))
    if (!isNullStatement(piece)) batch.statements.push_back(adaptPiece(std::move(piece), true));
  return batch;
}

QString DialectAdapter::maskSecrets(const QString& oracleText) {
  const SqlTokens t = SqlLexer::tokenize(oracleText);
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isWord("IDENTIFIED")) continue;
    const int by = nextSig(t, i);
    if (by < 0 || !t[by].isWord("BY")) continue;
    // A password may hold anything (blanks, ";", quotes, line breaks): all that follows
    // BY is taken for it, and the text is rebuilt from the tokens before it only.
    SqlTokens kept(t.begin(), t.begin() + by + 1);
    kept.push_back(space());
    kept.push_back(SqlToken{K::Word, QStringLiteral("********")});
    return SqlLexer::join(kept);
  }
  return oracleText;
}

}
