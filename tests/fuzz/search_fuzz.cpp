// The search dialogs' statement after any sequence of searches and orderings, whatever was
// typed and whatever the columns are called: its tokens are exactly the caller's SELECT, the
// newest condition and the newest ordering. A typed value is one literal holding the pattern
// it asked for, a column one quoted name; nothing typed becomes SQL, a bind or a comment, and
// on the stand-in a LIKE pattern has no escape character (a backslash is a backslash).
//
// Input: records separated by 0x1e. A record's first byte picks search or ordering, its
// second the operator and the case mode; the rest is "column<0x1f>typed" (a search) or the
// column (an ordering).
#include "DialectAdapter.h"
#include "FuzzCheck.h"
#include "SearchPredicate.h"
#include "SearchStatement.h"
#include "SqlLexer.h"

#include <cstdint>
#include <iterator>
#include <optional>

using namespace tarvo;
using tarvo::fuzz::check;
using K = SqlToken::Kind;
namespace SP = SearchPredicate;

namespace {

const QString kCallerSelect = QStringLiteral("SELECT codigo, nome FROM empresa");
const QString kNameMark = QStringLiteral("#name");
const QString kLiteralMark = QStringLiteral("#literal");

struct Condition {
  QString column, op, typed;
  SP::CaseMode mode;
};

QString functionOf(SP::CaseMode mode) {
  switch (mode) {
    case SP::CaseMode::Upper: return QStringLiteral("Upper");
    case SP::CaseMode::Lower: return QStringLiteral("Lower");
    case SP::CaseMode::Identical: break;
  }
  return {};
}

QString eachCodePoint(const QString& text, bool upper) {
  QString out;
  for (uint c : text.toUcs4()) {
    const char32_t mapped = upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
    out += QString::fromUcs4(&mapped, 1);
  }
  return out;
}

// The pattern the literal must hold: the case of every code point changed as the mode says,
// blanks at the ends gone.
QString expectedPattern(const Condition& c) {
  QString v = c.typed;
  if (c.mode == SP::CaseMode::Upper) v = eachCodePoint(v, true);
  if (c.mode == SP::CaseMode::Lower) v = eachCodePoint(v, false);
  v = SP::stripBlanks(v);
  if (c.op == u"Contendo") return u'%' + v + u'%';
  if (c.op == u"Iniciado") return v + u'%';
  if (c.op == u"Finalizado") return u'%' + v;
  return v;
}

void appendWrapped(QStringList& out, const QString& function, const QString& mark) {
  if (function.isEmpty()) {
    out << mark;
    return;
  }
  out << function << QStringLiteral("(") << mark << QStringLiteral(")");
}

// The significant tokens the statement must have, names and literals as marks.
QStringList expectedSkeleton(const std::optional<Condition>& condition, bool ordered) {
  QStringList out;
  for (const SqlToken& t : SqlLexer::tokenize(QStringLiteral("SELECT * FROM (") + kCallerSelect + u')'))
    if (t.significant()) out << t.text;
  if (condition) {
    const QString function = functionOf(condition->mode);
    const bool like = condition->op == u"Contendo" || condition->op == u"Iniciado" || condition->op == u"Finalizado";
    out << QStringLiteral("WHERE");
    appendWrapped(out, function, kNameMark);
    out << (like ? QStringLiteral("LIKE") : condition->op) << kLiteralMark;
  }
  if (ordered) out << QStringLiteral("ORDER") << QStringLiteral("BY") << kNameMark;
  return out;
}

QString nameValue(const QString& quoted) {
  return quoted.mid(1, quoted.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

void checkStatement(const QStringList& lines, const std::optional<Condition>& condition,
                    const std::optional<QString>& orderColumn, const QString& input) {
  const QString text = lines.join(u'\n');
  QStringList skeleton, literals, names;
  for (const SqlToken& t : SqlLexer::tokenize(text)) {
    if (t.kind == K::LineComment) check(false, "no line comment", input);
    if (t.kind == K::BlockComment)
      check(t.text == SearchStatement::kWhereMarker || t.text == SearchStatement::kOrderByMarker,
            "only the marker comments", input);
    if (!t.significant()) continue;
    if (t.kind == K::String) {
      literals << stringLiteralValue(t.text);
      skeleton << kLiteralMark;
    } else if (t.kind == K::QuotedName) {
      names << nameValue(t.text);
      skeleton << kNameMark;
    } else {
      skeleton << t.text;
    }
  }
  check(skeleton == expectedSkeleton(condition, orderColumn.has_value()),
        "the statement is the caller's SELECT, the newest condition and the newest ordering", input);
  QStringList expectedLiterals, expectedNames;
  if (condition) {
    expectedLiterals << expectedPattern(*condition);
    expectedNames << condition->column;
  }
  if (orderColumn) expectedNames << *orderColumn;
  check(literals == expectedLiterals, "the literal holds the pattern typed", input);
  check(names == expectedNames, "the quoted names are the columns", input);

  const AdaptedBatch batch = DialectAdapter().adapt(text);
  check(!batch.isBlock && batch.statements.size() == 1, "one statement for the server", input);
  check(batch.paramNames().isEmpty(), "nothing typed becomes a bind", input);
  // On the stand-in the pattern is read as Oracle reads it: no escape character.
  if (condition && (condition->op == u"Contendo" || condition->op == u"Iniciado" || condition->op == u"Finalizado")) {
    QStringList significant;
    for (const SqlToken& t : SqlLexer::tokenize(batch.statements.front().text))
      if (t.significant()) significant << t.text;
    const qsizetype like = significant.indexOf(QStringLiteral("LIKE"));
    check(like >= 0 && significant.mid(like + 2, 2) == QStringList{QStringLiteral("ESCAPE"), QStringLiteral("''")},
          "the pattern is followed by an empty escape", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QStringList lines = SearchStatement::wrap(kCallerSelect);
  std::optional<Condition> condition;
  std::optional<QString> orderColumn;
  // Every step of a short sequence is checked; of a long one, the first steps and the end:
  // checking each of hundreds of steps makes an input's cost grow with its square.
  const QStringList records = input.split(QChar(0x1e));
  int step = 0;
  bool unchecked = false;
  for (const QString& record : records) {
    if (record.size() < 2) continue;
    ++step;
    const ushort kind = record[0].unicode(), choice = record[1].unicode();
    const QString rest = record.mid(2);
    if (kind % 2 == 0) {
      const qsizetype sep = rest.indexOf(QChar(0x1f));
      Condition c{sep < 0 ? QStringLiteral("NOME") : rest.left(sep),
                  {},
                  sep < 0 ? rest : rest.mid(sep + 1),
                  SP::CaseMode(choice % 3)};
      c.op = QString::fromLatin1(SP::kOperators5[(choice / 3) % std::size(SP::kOperators5)]);
      SearchStatement::replaceCondition(lines, SP::conditionLine(c.column, c.mode, c.op, c.typed));
      condition = c;
    } else {
      SearchStatement::replaceOrdering(lines, SearchStatement::orderByLine(rest));
      orderColumn = rest;
    }
    unchecked = step > 16;
    if (!unchecked) checkStatement(lines, condition, orderColumn, input);
  }
  if (unchecked) checkStatement(lines, condition, orderColumn, input);
  return 0;
}
