#include "DialectAdapter.h"

#include "SqlLexer.h"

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
    if (t[k].isSymbol("(")) ++depth;
    else if (t[k].isSymbol(")") && --depth == 0) return k;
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

// owner.package.routine -> owner.package$routine(), and bare SYSDATE -> SYSDATE()
void rewriteRoutineNames(SqlTokens& t) {
  for (int i = 0; i < int(t.size()); ++i) {
    if (t[i].kind != K::Word) continue;
    const bool afterDot = i > 0 && t[i - 1].isSymbol(".");
    const bool threePart = !afterDot && i + 4 < int(t.size()) && t[i + 1].isSymbol(".") &&
                           t[i + 2].kind == K::Word && t[i + 3].isSymbol(".") &&
                           t[i + 4].kind == K::Word &&
                           !(i + 5 < int(t.size()) && t[i + 5].isSymbol("."));
    if (threePart) {
      t[i].text = t[i].text + u'.' + t[i + 2].text + u'$' + t[i + 4].text;
      t.erase(t.begin() + i + 1, t.begin() + i + 5);
    } else if (afterDot || !t[i].isWord("SYSDATE")) {
      continue;
    }
    if (!sigIs(t, nextSig(t, i), "(")) t.insert(t.begin() + i + 1, {symbol("("), symbol(")")});
  }
}

bool closesWithoutAlias(const SqlTokens& t, int close) {
  const int after = nextSig(t, close);
  if (after < 0) return true;
  const SqlToken& a = t[after];
  if (a.isSymbol(")") || a.isSymbol(";") || a.isSymbol(",")) return true;
  static const char* const clauseWords[] = {
      "WHERE", "ORDER", "GROUP", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
      "CONNECT", "START", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL",
      "ON", "USING", "LIMIT", "OFFSET", "FETCH", "FOR", "WINDOW"};
  return std::any_of(std::begin(clauseWords), std::end(clauseWords),
                     [&](const char* w) { return a.isWord(w); });
}

// FROM( select ... ) WHERE ... -> FROM( select ... ) tarvo_dt1 WHERE ...
void aliasDerivedTables(SqlTokens& t) {
  int count = 0;
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isSymbol("(")) continue;
    const int before = prevSig(t, i);
    if (before < 0 || !(t[before].isWord("FROM") || t[before].isWord("JOIN"))) continue;
    const int inner = nextSig(t, i);
    if (inner < 0 || !(t[inner].isWord("SELECT") || t[inner].isWord("WITH") || t[inner].isSymbol("(")))
      continue;
    const int close = matchingParen(t, i);
    if (close < 0 || !closesWithoutAlias(t, close)) continue;
    SqlTokens alias{space(), word(QStringLiteral("tarvo_dt%1").arg(++count))};
    if (close + 1 < int(t.size()) && t[close + 1].kind != K::Space) alias.push_back(space());
    t.insert(t.begin() + close + 1, alias.begin(), alias.end());
  }
}

// A set operator or ORDER BY earlier on the same query level as position i.
bool levelHasSetOrOrder(const SqlTokens& t, int i) {
  int depth = 0;
  for (int k = i - 1; k >= 0; --k) {
    if (t[k].isSymbol(")")) ++depth;
    else if (t[k].isSymbol("(")) {
      if (depth == 0) return false;
      --depth;
    } else if (depth == 0 && (t[k].isWord("UNION") || t[k].isWord("INTERSECT") ||
                              t[k].isWord("MINUS") || t[k].isWord("EXCEPT") || t[k].isWord("ORDER"))) {
      return true;
    }
  }
  return false;
}

// WHERE ROWNUM = 1 at the end of a query level -> LIMIT 1
void rownumToLimit(SqlTokens& t) {
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isWord("WHERE")) continue;
    const int rn = nextSig(t, i), eq = nextSig(t, rn), one = nextSig(t, eq);
    if (rn < 0 || eq < 0 || one < 0) continue;
    if (!t[rn].isWord("ROWNUM") || !t[eq].isSymbol("=") || t[one].kind != K::Number || t[one].text != u"1")
      continue;
    const int after = nextSig(t, one);
    if (after >= 0 && !t[after].isSymbol(")") && !t[after].isSymbol(";")) continue;
    if (levelHasSetOrOrder(t, i)) continue;
    t[i].text = QStringLiteral("LIMIT");
    t.erase(t.begin() + i + 1, t.begin() + one + 1);
    t.insert(t.begin() + i + 1, {space(), SqlToken{K::Number, QStringLiteral("1")}});
  }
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

// :name -> $n; returns the names in $ order.
QStringList numberBinds(SqlTokens& t, bool rewrite) {
  QStringList names;
  for (auto& tok : t) {
    if (tok.kind != K::Bind) continue;
    const QString name = tok.bindName();
    qsizetype n = names.indexOf(name);
    if (n < 0) {
      names.append(name);
      n = names.size() - 1;
    }
    if (rewrite) tok.text = u'$' + QString::number(n + 1);
  }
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
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [](const SqlTokens& p) { return firstSig(p) < 0; }),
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
  static const char* const statements[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE",
                                           "SET", "LOCK", "SAVEPOINT", "NULL", "COMMIT", "ROLLBACK"};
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
  lowerCapitalQuotedNames(t);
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
  for (const auto& s : statements)
    for (const auto& n : s.paramNames)
      if (!all.contains(n)) all.append(n);
  return all;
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
  SqlTokens t = SqlLexer::tokenize(oracleText);
  bool masked = false;
  for (int i = 0; i < int(t.size()); ++i) {
    if (!t[i].isWord("IDENTIFIED")) continue;
    const int by = nextSig(t, i);
    if (by < 0 || !t[by].isWord("BY")) continue;
    int k = by + 1;
    while (k < int(t.size()) && t[k].kind == K::Space) ++k;
    // The password runs up to the next blank or ";" (a leading digit makes it two tokens).
    int stop = k;
    while (stop < int(t.size()) && t[stop].kind != K::Space && !t[stop].isSymbol(";")) ++stop;
    if (stop == k) continue;
    t.erase(t.begin() + k, t.begin() + stop);
    t.insert(t.begin() + k, SqlToken{K::Word, QStringLiteral("********")});
    masked = true;
  }
  return masked ? SqlLexer::join(t) : oracleText;
}

}
