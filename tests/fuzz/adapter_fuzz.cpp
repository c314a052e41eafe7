// The lexer and the PostgreSQL adapter on any text: the tokens join back to the input, and
// the adapter never changes, invents or drops a literal, a quoted name or (outside a
// block's framing) a comment; each LIKE it adapts gets an empty escape. A text that ends
// inside a literal, quoted name or comment is refused for PostgreSQL and goes unchanged to
// Oracle; a well-formed one is never refused.
#include "DataLayerError.h"
#include "DialectAdapter.h"
#include "FuzzCheck.h"
#include "SqlLexer.h"

#include <algorithm>
#include <cstdint>

using namespace tarvo;
using tarvo::fuzz::check;
using K = SqlToken::Kind;

namespace {

struct Protected {
  QStringList literals, quotedNames, comments;
};

// An empty ESCAPE '' is left out on both sides: the adapter gives one to every LIKE.
Protected protectedParts(const SqlTokens& tokens) {
  Protected p;
  const SqlToken* previous = nullptr;
  for (const SqlToken& t : tokens) {
    const bool emptyEscape = t.kind == K::String && t.text == u"''" && previous && previous->isWord("ESCAPE");
    if (t.significant()) previous = &t;
    if (t.kind == K::String && !emptyEscape) p.literals << stringLiteralValue(t.text);
    if (t.kind == K::QuotedName) p.quotedNames << t.text;
    if (t.kind == K::LineComment || t.kind == K::BlockComment) p.comments << t.text;
  }
  return p;
}

// The one change a quoted name may see: all capitals to lower case.
QString expectedQuotedName(const QString& name) {
  const QString inner = name.mid(1, name.size() - 2);
  const bool lower = std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.isLower(); });
  const bool upper = std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.isUpper(); });
  return name.size() >= 3 && upper && !lower ? u'"' + inner.toLower() + u'"' : name;
}

bool isSubsequence(const QStringList& part, const QStringList& whole) {
  qsizetype k = 0;
  for (const QString& s : whole)
    if (k < part.size() && part[k] == s) ++k;
  return k == part.size();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const SqlTokens tokens = SqlLexer::tokenize(text);
  check(SqlLexer::join(tokens) == text, "tokens join back to the input", text);
  check(std::none_of(tokens.begin(), tokens.end(), [](const SqlToken& t) { return t.text.isEmpty(); }),
        "no empty token", text);

  const auto open = std::find_if(tokens.begin(), tokens.end(), [](const SqlToken& t) { return t.unterminated; });
  const bool malformed = open != tokens.end();
  check(!malformed || open + 1 == tokens.end(), "only the last token runs to the end", text);
  for (const SqlToken& t : tokens) {
    if (t.unterminated) continue;
    if (t.kind == K::String)
      check(t.text.size() >= 2 && t.text.endsWith(u'\''), "a closed literal ends with its quote", text);
    if (t.kind == K::QuotedName)
      check(t.text.size() >= 2 && t.text.endsWith(u'"'), "a closed name ends with its quote", text);
    if (t.kind == K::BlockComment)
      check(t.text.size() >= 4 && t.text.endsWith(u"*/"), "a closed comment ends with */", text);
  }
  const AdaptedBatch asSent = DialectAdapter(DialectAdapter::Dialect::Oracle).adapt(text);
  check(asSent.statements.size() == 1 && asSent.statements[0].text == text, "Oracle gets the text unchanged", text);
  // A role password and all that follows it are dropped on purpose.
  if (std::any_of(tokens.begin(), tokens.end(), [](const SqlToken& t) { return t.isWord("IDENTIFIED"); })) return 0;
  AdaptedBatch batch;
  bool refused = false;
  try {
    batch = DialectAdapter().adapt(text);
  } catch (const DataLayerError&) {
    refused = true;
  }
  check(refused == malformed, malformed ? "a malformed text is refused" : "a well-formed text is adapted", text);
  if (refused) return 0;
  Protected in = protectedParts(tokens), out;
  for (const AdaptedStatement& st : batch.statements) {
    const Protected part = protectedParts(SqlLexer::tokenize(st.text));
    out.literals << part.literals;
    out.quotedNames << part.quotedNames;
    out.comments << part.comments;
  }
  check(out.literals == in.literals, "literals unchanged", text);
  // At most one escape per LIKE is added.
  auto count = [](const SqlTokens& t, const char* w) {
    return std::count_if(t.begin(), t.end(), [w](const SqlToken& x) { return x.isWord(w); });
  };
  qsizetype escapesOut = 0;
  for (const AdaptedStatement& st : batch.statements) escapesOut += count(SqlLexer::tokenize(st.text), "ESCAPE");
  check(escapesOut <= count(tokens, "ESCAPE") + count(tokens, "LIKE"), "no escape without its LIKE", text);
  QStringList expectedNames;
  for (const QString& n : in.quotedNames) expectedNames << expectedQuotedName(n);
  check(out.quotedNames == expectedNames, "quoted names unchanged (capitals lowered)", text);
  if (batch.isBlock)
    check(isSubsequence(out.comments, in.comments), "a block's comments never changed or invented", text);
  else
    check(out.comments == in.comments, "comments unchanged", text);
  return 0;
}
