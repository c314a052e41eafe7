// Query against the real server: binding, fields, cursor, errors, the log.
#include "DataTestSupport.h"
#include "DataLayerError.h"
#include "DatabaseError.h"
#include "UnboundParameter.h"

#include <QLocale>
#include <clocale>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::LogCapture;

namespace {

// Each test builds its own Database named "Data_Base". exec wraps a one-line statement in a
// throwaway Query and calls execute, so a failing setup statement throws out of the test instead
// of being ignored.
class QueryTest : public testing::Test {
protected:
  Database db{QStringLiteral("Data_Base")};

  // The text goes in as one line through addLine, so a caller wanting several lines must pass them
  // joined in one string.
  void exec(const QString& sql) {
    Query q(db);
    q.addLine(sql);
    q.execute();
  }
};

// ---- binding ---------------------------------------------------------------------------

struct BindRow {
  // Names the instance: both PrintTo and the suite's name generator use it, so a failure reads as
  // BindTable/float_tenth rather than a dump of bytes.
  const char* label;
  // Sets the one parameter the statement uses, named v, with whichever setter and type the row
  // tests.
  std::function<void(Query&)> bind;
  // Compared with what pg_typeof reports, so a float is expected to arrive as numeric and not as a
  // binary float type.
  const char* serverType;
  const char* serverText;  // the value as the server prints it; nullptr for null
};

// Lets gtest print a row by its label; the lambda inside could not be printed otherwise.
void PrintTo(const BindRow& row, std::ostream* os) { *os << row.label; }

// Worked cases: 0.30000000000000004 must keep all 17 digits and 1e20 must print as a 21-digit
// integer, so floats go as the shortest decimal that reads back to the same double.
// 9007199254740993 is 2^53+1, which no double holds, so it must bind as bigint. The empty string
// must stay a text value and not become null. An invalid QDate must bind as a null date.
const std::vector<BindRow> kBindRows = {
    {"float", [](Query& q) { q.setFloat("v", 1234.5); }, "numeric", "1234.5"},
    {"float_tenth", [](Query& q) { q.setFloat("v", 0.1); }, "numeric", "0.1"},
    {"float_seventeen_digits", [](Query& q) { q.setFloat("v", 0.30000000000000004); }, "numeric",
     "0.30000000000000004"},
    {"float_large", [](Query& q) { q.setFloat("v", 1e20); }, "numeric", "100000000000000000000"},
    {"float_negative_small", [](Query& q) { q.setFloat("v", -0.000123); }, "numeric", "-0.000123"},
    {"integer_beyond_double", [](Query& q) { q.setInteger("v", 9007199254740993LL); }, "bigint", "9007199254740993"},
    {"string_with_quotes_and_colons", [](Query& q) { q.setString("v", "it's ; :x ação"); }, "text", "it's ; :x ação"},
    {"empty_string_is_not_null", [](Query& q) { q.setString("v", ""); }, "text", ""},
    {"date", [](Query& q) { q.setDate("v", QDate(2024, 2, 29)); }, "date", "2024-02-29"},
    {"datetime", [](Query& q) { q.setDateTime("v", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))); },
     "timestamp without time zone", "2024-02-29 23:59:58.123"},
    {"null_float", [](Query& q) { q.setNull("v", ParamType::Float); }, "numeric", nullptr},
    {"invalid_date_binds_null", [](Query& q) { q.setDate("v", QDate()); }, "date", nullptr},
};

// Joins the fixture with a BindRow parameter, so each row runs on a fresh Database.
class BindTable : public QueryTest, public testing::WithParamInterface<BindRow> {};

// Brazilian regional settings (decimal comma) for one scope, restored even when the scope
// fails. scripts/setup generates the pt_BR locale; without it half of the check is void.
class BrazilianNumberSettings {
public:
  // Both Qt's default locale and the C library's numeric locale are switched, so a conversion
  // through either would write a decimal comma. A missing locale is recorded as a failure, but the
  // test still runs.
  BrazilianNumberSettings() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
      ADD_FAILURE() << "the pt_BR.UTF-8 locale is missing (scripts/setup generates it)";
  }
  // Restores "C" and QLocale::c() whatever was in force before, not the previous settings.
  ~BrazilianNumberSettings() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
  }
};

// The statement is built, bound and opened while the Brazilian settings hold, and read after they
// are restored. Only binding and sending are tested under the comma locale. :v and :V are one
// parameter bound once.
TEST_P(BindTable, ReachesTheServerWithItsTypeAndExactValue) {
  Query q(db);
  {
    // Numbers must not follow the user's regional settings (Brazil writes 1,5).
    BrazilianNumberSettings brazil;
    q.addLine("select pg_typeof(:v)::text t, :V::text v, :v is null n from dual");
    GetParam().bind(q);
    q.open();
  }
  EXPECT_EQ(q.field("t").asString().toStdString(), GetParam().serverType);
  if (GetParam().serverText) {
    EXPECT_EQ(q.field("v").asString().toStdString(), GetParam().serverText);
    // A boolean column reads as the words "True"/"False" through asString.
    EXPECT_EQ(q.field("n").asString(), "False");
  } else {
    EXPECT_TRUE(q.field("v").isNull());
    EXPECT_EQ(q.field("n").asString(), "True");
  }
}

// Instance names come from the labels, which are valid identifiers as gtest requires.
INSTANTIATE_TEST_SUITE_P(Types, BindTable, testing::ValuesIn(kBindRows),
                         [](const auto& info) { return std::string(info.param.label); });

// The extremes are the smallest subnormal (5e-324) and the largest finite double. Each value must
// come back through asFloat exactly equal, not just close.
TEST_F(QueryTest, FloatsRoundTripBitForBit) {
  for (double v : {0.1, 1.0 / 3.0, 123456789.123456789, 5e-324, 1.7976931348623157e308, -2.5}) {
    Query q(db);
    q.addLine("select :v x from dual");
    q.setFloat("v", v);
    q.open();
    EXPECT_EQ(q.field("x").asFloat(), v) << v;
  }
}

// The procedure takes numeric, so the call resolves only because a float parameter arrives as
// numeric. "VALOR" binds :valor regardless of case, and 2.75 comes back as the text "2.75".
TEST_F(QueryTest, FloatParameterCallsANumericProcedure) {
  exec("create temp table chamada (valor numeric)");
  exec("create procedure pg_temp.registra(p numeric) language sql as $$ insert into chamada values (p) $$");
  Query q(db);
  q.addLine("BEGIN pg_temp.registra(:valor); END;");
  q.setFloat("VALOR", 2.75);
  q.execute();
  EXPECT_EQ(test::scalar(db, "select valor from chamada"), "2.75");
}

// One setFloat("codigo", 2) feeds all three spellings: 2 + 2 + 2 = 6.
TEST_F(QueryTest, EveryOccurrenceOfANameCarriesTheOneValue) {
  Query q(db);
  q.addLine("select :Codigo + :CODIGO + :codigo soma, :outro o from dual");
  q.setFloat("codigo", 2);
  q.setString("OUTRO", "x");
  q.open();
  EXPECT_EQ(q.field("soma").asFloat(), 6);
  EXPECT_EQ(q.field("o").asString(), "x");
}

// The leading colon and the case are both dropped from the name given to setFloat and hasParam, so
// ":Codigo", "CODIGO" and ":codigo" are one parameter.
TEST_F(QueryTest, ParameterNamesIgnoreCaseAndTheLeadingColon) {
  Query q(db);
  q.addLine("select :codigo x from dual");
  q.setFloat(":Codigo", 4);
  EXPECT_TRUE(q.hasParam("CODIGO"));
  EXPECT_TRUE(q.hasParam(":codigo"));
  EXPECT_FALSE(q.hasParam("outro"));
  q.open();
  EXPECT_EQ(q.field("x").asFloat(), 4);
}

// The missing value is caught at open, before the server sees the text. The message names the
// parameter in capitals with its colon.
TEST_F(QueryTest, AParameterWithoutValueIsRefused) {
  Query q(db);
  q.addLine("select :esquecido from dual");
  try {
    q.open();
    FAIL() << "opened";
  } catch (const UnboundParameter& e) {
    EXPECT_STREQ(e.what(), "Nenhum valor foi atribuído ao parâmetro :ESQUECIDO da instrução.");
  }
}

// ---- fields ----------------------------------------------------------------------------

TEST_F(QueryTest, FieldsByNameIgnoringCaseAndByPosition) {
  // An unquoted name comes back in capitals (field(1) is "RAZAO_SOCIAL"). A quoted one keeps its
  // case but is still found case-insensitively. fieldIndex answers -1 for an unknown name or a
  // closed query, while field throws, as it does for positions 3 and -1 outside 0..2.
  Query q(db);
  q.addLine("select 1 \"CODIGO\", 'a' razao_social, 2 \"Data\" from dual");
  q.open();
  EXPECT_EQ(q.fieldCount(), 3);
  EXPECT_EQ(q.fieldIndex("codigo"), 0);
  EXPECT_EQ(q.field("RAZAO_SOCIAL").asString(), "a");
  EXPECT_EQ(q.field("Razao_Social").asString(), "a");
  EXPECT_EQ(q.field("DATA").asInteger(), 2);
  EXPECT_EQ(q.field(1).name(), "RAZAO_SOCIAL");
  EXPECT_EQ(q.fieldIndex("nada"), -1);
  EXPECT_THROW(q.field("nada"), DataLayerError);
  EXPECT_THROW(q.field(3), DataLayerError);
  EXPECT_THROW(q.field(-1), DataLayerError);
  // Closed, nothing is found, not even by the spelling just used.
  q.close();
  EXPECT_EQ(q.fieldIndex("codigo"), -1);
  EXPECT_THROW(q.field("RAZAO_SOCIAL"), DataLayerError);
  EXPECT_THROW(q.field(0), DataLayerError);
}

// Names of a result as Oracle reports them: an unquoted name in capitals (the stand-in
// folds it to lower case), a quoted one as written.
TEST_F(QueryTest, ResultNamesComeInOraclesCase) {
  // Worked names: razao_social nome reads "NOME"; upper('x') reads "UPPER"; the unquoted situação
  // reads "SITUAÇÃO", with accents capitalised too; quoted "Data" and "minusculo" keep their case.
  // rownum = 1 limits the result to one row.
  Query q(db);
  q.addLine("select codigo_empresa, razao_social nome, 1 \"Data\", 2 \"CODIGO\", 3 \"minusculo\",");
  q.addLine("       upper('x'), 4 situação, 5 \"AÇÃO\" from tarvo_fis.empresa where rownum = 1");
  q.open();
  QStringList names;
  for (int c = 0; c < q.fieldCount(); ++c) names << q.fieldName(c);
  EXPECT_EQ(names, (QStringList{"CODIGO_EMPRESA", "NOME", "Data", "CODIGO", "minusculo", "UPPER", "SITUAÇÃO", "AÇÃO"}));
  EXPECT_EQ(q.field("situação").asInteger(), 4);
  // A second open on new text reports the new result's names: the quoted lower-case "ação" stays
  // lower case.
  q.setSql({"select 5 \"ação\" from dual"});
  q.open();
  EXPECT_EQ(q.fieldName(0), "ação");
}

// The lookup by name remembers where it found the last one: whatever the order of the
// reads, a name finds its first column, and a prefix or an extension is another name.
TEST_F(QueryTest, NamesFindTheirFirstColumnInAnyOrderOfReading) {
  struct Case {
    const char* select;
    // A negative column means the name must not be found at all.
    std::vector<std::pair<const char*, int>> reads;  // name, expected column
  };
  const std::vector<Case> cases = {
      {"select 1 a, 2 nome, 3 nome_fantasia, 4 b",
       {{"A", 0}, {"NOME", 1}, {"NOME_FANTASIA", 2}, {"B", 3}, {"b", 3}, {"NOME", 1}, {"nome_f", -1}, {"NOM", -1}}},
      // The same name twice: always the first, also right after reading the column before the second.
      {"select 1 codigo, 2 x, 3 codigo", {{"X", 1}, {"CODIGO", 0}, {"x", 1}, {"Codigo", 0}, {"CODIGO", 0}}},
      // Non-ASCII names take the general path; an ASCII look-alike is another name.
      {"select 1 \"DESCRIÇÃO\", 2 descricao", {{"DESCRICAO", 1}, {"descricao", 1}, {"DESCRI", -1}}},
      {"select 1 \"a b\", 2 \"A_B\"", {{"A B", 0}, {"a_b", 1}, {"AB", -1}, {"", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    Query q(db);
    q.addLine(c.select);
    q.open();
    // The second pass starts from whatever the first pass's last read left remembered, so each
    // name is also looked up after a different predecessor.
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& [name, column] : c.reads) {
        SCOPED_TRACE(name);
        if (column < 0) {
          EXPECT_THROW(q.field(name), DataLayerError);
          continue;
        }
        // Each column holds its position plus one, so the value read proves which column the name
        // resolved to.
        EXPECT_EQ(q.field(name).asInteger(), column + 1);
        EXPECT_EQ(q.fieldIndex(QString::fromLatin1(name)), column);
      }
    }
  }
}

// One lookup whatever the spelling of the name: a QString, a UTF-8 literal, Latin-1 bytes
// or UTF-16 find the same column, accented capitals folded as Qt folds them.
TEST_F(QueryTest, EverySpellingOfANameFindsTheSameColumn) {
  Query q(db);
  q.addLine("select 1 \"DESCRIÇÃO\", 2 codigo, 3 \"Ação\" from dual");
  q.open();
  // QAnyStringView carries UTF-8, Latin-1 and UTF-16 alike, so every spelling reaches the same
  // field and fieldIndex overloads.
  struct Spelling {
    const char* label;
    QAnyStringView name;
    int column;
  };
  // Kept as a named QString so the view in the array points at storage that lives as long as the
  // array.
  const QString descricao = QStringLiteral("descrição");
  const Spelling spellings[] = {
      {"qstring", descricao, 0},         {"utf8", "descrição", 0},
      {"utf8_capitals", "DESCRIÇÃO", 0}, {"latin1", QLatin1StringView("descri\xe7\xe3o"), 0},
      {"utf16", u"Descrição", 0},        {"ascii_look_alike", "DESCRICAO", -1},
      {"utf8_ascii", "CODIGO", 1},       {"latin1_ascii", QLatin1StringView("Codigo"), 1},
      {"utf8_mixed", "aÇÃO", 2},         {"prefix", "descriçã", -1},
      {"longer", "descriçãox", -1},
  };
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.label);
    // fieldIndex and field must agree: -1 exactly when field throws.
    EXPECT_EQ(q.fieldIndex(s.name), s.column);
    if (s.column >= 0) {
      EXPECT_EQ(q.field(s.name).asInteger(), s.column + 1);
    } else {
      EXPECT_THROW(q.field(s.name), DataLayerError);
    }
  }
}

// The caller's spelling is remembered column by column, but answers only for its own bytes:
// one buffer filled with another name, names alike but for one byte (in the first eight,
// after them, in the second eight), each column read right after itself and after the other.
TEST_F(QueryTest, ARememberedSpellingAnswersOnlyForItsOwnBytes) {
  // Worked positions of the differing byte: index 1 in "ab"/"ac", 11 in "VALOR_LIQ_01"/"_02", 15
  // in "CODIGO_EMPRESA_A"/"_B", 0 in "A_VALOR_LIQUIDO"/"B_...".
  const char* const pairs[][2] = {
      {"ab", "ac"},
      {"VALOR_LIQ_01", "VALOR_LIQ_02"},
      {"CODIGO_EMPRESA_A", "CODIGO_EMPRESA_B"},
      {"A_VALOR_LIQUIDO", "B_VALOR_LIQUIDO"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    Query q(db);
    q.addLine(QStringLiteral("select 1 \"%1\", 2 \"%2\" from dual").arg(pair[0], pair[1]));
    q.open();
    // One buffer at one address holds both names in turn, so only its bytes tell the names apart.
    // The sequence 0,1,0,0,1,1,0 covers every transition: 0→1, 1→0, 0→0 and 1→1.
    char buffer[32];
    for (const int column : {0, 1, 0, 0, 1, 1, 0}) {
      std::strcpy(buffer, pair[column]);
      EXPECT_EQ(q.field(buffer).asInteger(), column + 1);
      EXPECT_EQ(q.fieldIndex(QLatin1StringView(buffer)), column);
    }
  }
}

// A new result, run or copied, is looked up afresh: where the old one had a name says
// nothing about the new one.
TEST_F(QueryTest, ANewResultForgetsWhereTheOldOneHadItsNames) {
  // After the new text, A moves from column 0 to column 2. The two copies then swap the order once
  // more ({2,0} puts A first, {0,2} puts B first), so a remembered position would give the wrong
  // value.
  Query q(db);
  q.addLine("select 1 a, 2 b from dual");
  q.open();
  EXPECT_EQ(q.field("A").asInteger(), 1);
  EXPECT_EQ(q.field("B").asInteger(), 2);
  q.setSql({"select 1 b, 2 c, 3 a from dual"});
  q.open();
  EXPECT_EQ(q.field("A").asInteger(), 3);
  EXPECT_EQ(q.field("B").asInteger(), 1);
  Query copy(db);
  copy.openCopy(q, {0}, {2, 0});
  EXPECT_EQ(copy.field("A").asInteger(), 3);
  EXPECT_EQ(copy.field("B").asInteger(), 1);
  copy.openCopy(q, {0}, {0, 2});
  EXPECT_EQ(copy.field("A").asInteger(), 3);
  EXPECT_EQ(copy.field("B").asInteger(), 1);
}

// Worked conversions: int4 holds a LongLong and numeric a Double. 2.000 prints "2" and 1.50 prints
// "1.5". asInteger rounds 1.5 to 2. Dates print as dd/MM/yyyy, and a timestamp at midnight prints
// its date alone. For asFloat, 2024-03-05 is 45356 days after 1899-12-30 and 14:07:09 adds
// 50829/86400. Text refuses asFloat.
TEST_F(QueryTest, FieldsConvertByTheColumnType) {
  Query q(db);
  q.addLine("select 42::int4 i, 1.50::numeric n, 2.000::numeric m, 'texto' t,");
  q.addLine("  date '2024-03-05' d, timestamp '2024-03-05 14:07:09' ts, timestamp '2024-03-05 00:00:00' meia_noite,");
  q.addLine("  to_timestamp(0) tz from dual");
  q.open();
  EXPECT_EQ(q.field("i").value().typeId(), QMetaType::LongLong);
  EXPECT_EQ(q.field("n").value().typeId(), QMetaType::Double);
  EXPECT_EQ(q.field("n").asFloat(), 1.5);
  EXPECT_EQ(q.field("n").asString(), "1.5");
  EXPECT_EQ(q.field("m").asString(), "2");
  EXPECT_EQ(q.field("n").asInteger(), 2);  // rounded, as a float field reads as integer
  EXPECT_EQ(q.field("t").value(), QVariant(QString("texto")));
  EXPECT_EQ(q.field("d").value(), QVariant(QDate(2024, 3, 5)));
  EXPECT_EQ(q.field("d").asString(), "05/03/2024");
  EXPECT_EQ(q.field("ts").asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
  EXPECT_EQ(q.field("ts").asDate(), QDate(2024, 3, 5));
  EXPECT_EQ(q.field("ts").asString(), "05/03/2024 14:07:09");
  EXPECT_EQ(q.field("meia_noite").asString(), "05/03/2024");
  EXPECT_EQ(q.field("d").asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  EXPECT_EQ(q.field("tz").asDateTime().toSecsSinceEpoch(), 0);
  // Days since 1899-12-30 with the time as fraction.
  EXPECT_DOUBLE_EQ(q.field("ts").asFloat(), 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0);
  EXPECT_THROW(q.field("t").asFloat(), DataLayerError);
}

// A null of every type reads as "", 0 and an invalid QVariant, QDate or QDateTime, instead of
// throwing as the text column does with asFloat.
TEST_F(QueryTest, NullsReadAsEmptyValues) {
  Query q(db);
  q.addLine("select null::numeric n, null::text t, null::date d, null::timestamp ts from dual");
  q.open();
  for (int c = 0; c < 4; ++c) {
    EXPECT_TRUE(q.field(c).isNull());
    EXPECT_FALSE(q.field(c).value().isValid());
    EXPECT_EQ(q.field(c).asString(), "");
    EXPECT_EQ(q.field(c).asFloat(), 0);
    EXPECT_EQ(q.field(c).asInteger(), 0);
  }
  EXPECT_FALSE(q.field("d").asDate().isValid());
  EXPECT_FALSE(q.field("ts").asDateTime().isValid());
}

// Only a null cell is null: an empty text is a value, as the server sends it and in a copy
// (a result filled cell by cell). No such row reads as null.
TEST_F(QueryTest, AnEmptyTextIsAValueAndNotNull) {
  // The copy takes row 0 and all three columns. Rows -1 and 1 lie outside the one-row result, and
  // a cell read there answers null, an invalid value and empty text. Asking asFloat of the empty
  // text throws, while the null cell gives 0.
  Query q(db);
  q.addLine("select ''::text vazio, null::text nulo, 0::int4 zero from dual");
  q.open();
  Query copy(db);
  copy.openCopy(q, {0}, {0, 1, 2});
  for (const Query* read : {&q, &copy}) {
    SCOPED_TRACE(read == &q ? "result" : "copy");
    const Field empty = read->field("vazio");
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.value().typeId(), QMetaType::QString);
    EXPECT_EQ(empty.value().toString(), "");
    EXPECT_THROW(empty.asFloat(), DataLayerError);  // an empty text is no number
    EXPECT_TRUE(read->field("nulo").isNull());
    EXPECT_FALSE(read->field("nulo").value().isValid());
    EXPECT_EQ(read->field("nulo").asFloat(), 0);
    EXPECT_EQ(read->field("zero").value(), QVariant(qint64(0)));
    for (const int row : {-1, 1}) {
      EXPECT_TRUE(read->cellIsNull(row, 0));
      EXPECT_FALSE(read->cellValue(row, 0).isValid());
      EXPECT_EQ(read->cellText(row, 2), "");
    }
  }
}

// ---- cursor ----------------------------------------------------------------------------

TEST_F(QueryTest, CursorWalksTheRowsAndStaysOnTheLast) {
  // After the loop eof holds, yet the fields still read the last row (3). first clears eof, and
  // moveTo is zero-based: position 1 reads 2.
  Query q(db);
  q.addLine("select generate_series(1, 3) n from dual");
  q.open();
  EXPECT_EQ(q.recordCount(), 3);
  QStringList seen;
  for (; !q.eof(); q.next()) seen << q.field("n").asString();
  EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
  EXPECT_EQ(q.field("n").asInteger(), 3);
  q.first();
  EXPECT_FALSE(q.eof());
  EXPECT_EQ(q.field("n").asInteger(), 1);
  q.moveTo(1);
  EXPECT_EQ(q.field("n").asInteger(), 2);
}

// An empty result is at eof from the start, and its columns are still known by name and read as
// null.
TEST_F(QueryTest, AnEmptyResultIsAtEofWithNullFields) {
  Query q(db);
  q.addLine("select 'x' nome from dual where 1 = 0");
  q.open();
  EXPECT_TRUE(q.isEmpty());
  EXPECT_TRUE(q.eof());
  EXPECT_TRUE(q.field("nome").isNull());
  EXPECT_EQ(q.field("nome").asString(), "");
}

// A statement returning several tables at once hands each part its own query: the rows
// asked for, in that order, the columns asked for, with their names, types and nulls; the
// copy outlives the source.
TEST_F(QueryTest, ACopyHoldsChosenRowsAndColumnsOnItsOwn) {
  // The copy is declared outside the block, so the source is destroyed before the copy is read.
  // Rows {3,2,0} are n = 4, 3, 1, in that order. So the first row reads valor 4 × 1.5 = 6.0, dia
  // 2025-01-05 and "ação 4"; the second has the null valor; the third reads 1.5 and 2025-01-02.
  Query copy(db);
  {
    Query all(db);
    all.addLine("select n parte, 'ação ' || n texto, date '2025-01-01' + n dia,");
    all.addLine("       case when n = 3 then null else n * 1.5 end valor");
    all.addLine("  from generate_series(1, 4) n");
    all.open();
    copy.openCopy(all, {3, 2, 0}, {all.fieldIndex("VALOR"), all.fieldIndex("dia"), all.fieldIndex("texto")});
  }
  ASSERT_TRUE(copy.isOpen());
  EXPECT_EQ(copy.recordCount(), 3);
  EXPECT_EQ(copy.fieldCount(), 3);
  EXPECT_EQ(copy.fieldName(0), "VALOR");
  EXPECT_EQ(copy.fieldIndex("PARTE"), -1);
  EXPECT_EQ(copy.field("valor").asFloat(), 6.0);
  EXPECT_EQ(copy.field("dia").asDate(), QDate(2025, 1, 5));
  EXPECT_EQ(copy.field("texto").asString(), "ação 4");
  copy.next();
  EXPECT_TRUE(copy.field("valor").isNull());
  EXPECT_EQ(copy.field("texto").asString(), "ação 3");
  copy.next();
  EXPECT_EQ(copy.field("valor").value(), QVariant(1.5));
  EXPECT_EQ(copy.field("dia").value(), QVariant(QDate(2025, 1, 2)));

  // An empty row list still opens, with its columns named.
  Query none(db);
  none.openCopy(copy, {}, {0});
  EXPECT_TRUE(none.isOpen());
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.fieldName(0), "VALOR");

  // Refusals: a closed source, row 3 of the three-row copy (rows 0..2), and column 5 of its three
  // columns.
  Query closed(db);
  EXPECT_THROW(none.openCopy(closed, {}, {0}), DataLayerError);
  EXPECT_THROW(none.openCopy(copy, {3}, {0}), DataLayerError);
  EXPECT_THROW(none.openCopy(copy, {0}, {5}), DataLayerError);
}

// Bound values survive setSql, so a = 5 gives 10 and then 15. sql() hands back the lines
// themselves, and the next open runs them as edited.
TEST_F(QueryTest, ChangingTheTextClosesAndKeepsParameters) {
  Query q(db);
  q.addLine("select :a x from dual");
  q.setFloat("a", 5);
  q.open();
  q.setSql({"select :a * 2 x from dual"});
  EXPECT_FALSE(q.isOpen());
  q.open();
  EXPECT_EQ(q.field("x").asFloat(), 10);
  q.sql()[0] = "select :a * 3 x from dual";  // edited in place: open runs the new text
  q.open();
  EXPECT_EQ(q.field("x").asFloat(), 15);
}

// open is only for statements that return rows; an insert must go through execute.
TEST_F(QueryTest, OpeningAStatementWithoutRowsIsRefused) {
  exec("create temp table vazia (a int)");
  Query q(db);
  q.addLine("insert into vazia values (1)");
  EXPECT_THROW(q.open(), DataLayerError);
}

// ---- errors ----------------------------------------------------------------------------

struct ErrorRow {
  const char* label;
  const char* statement;
  const char* sqlstate;
};

void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.label; }

class ErrorTable : public QueryTest, public testing::WithParamInterface<ErrorRow> {};

// Each instance makes the table unico with row 1 under its primary key, so inserting 1 again
// raises 23505. rfind(primary, 0) == 0 checks that what() starts with the server's primary
// message. The SQLSTATE follows on its own line.
TEST_P(ErrorTable, CarriesTheServerMessageAndSqlstate) {
  exec("create temp table unico (a int constraint pk_unico primary key)");
  exec("insert into unico values (1)");
  Query q(db);
  q.addLine(GetParam().statement);
  try {
    q.execute();
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.sqlstate(), GetParam().sqlstate);
    EXPECT_FALSE(e.primary().empty());
    EXPECT_FALSE(e.connectionBroken());
    const std::string what = e.what();
    EXPECT_EQ(what.rfind(e.primary(), 0), 0u) << what;
    EXPECT_NE(what.find(std::string("\nSQLSTATE: ") + GetParam().sqlstate), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Server, ErrorTable,
    testing::Values(ErrorRow{"syntax", "selec 1 from dual", "42601"},
                    ErrorRow{"unknown_table", "select * from nao_existe", "42P01"},
                    ErrorRow{"division", "select 1/0 from dual", "22012"},
                    ErrorRow{"unique", "insert into unico values (1)", "23505"},
                    ErrorRow{"raised_by_a_block",
                             "BEGIN insert into unico values (2); insert into unico values (1); END;", "23505"}),
    [](const auto& info) { return std::string(info.param.label); });

// The constraint name and the detail "(a)=(1)" come from the server's error fields. what() carries
// the detail on its own "DETAIL: " line.
TEST_F(QueryTest, ConstraintViolationNamesTheConstraintAndDetail) {
  exec("create temp table unico2 (a int constraint pk_unico2 primary key)");
  exec("insert into unico2 values (1)");
  Query q(db);
  q.addLine("insert into unico2 values (1)");
  try {
    q.execute();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.constraintName(), "pk_unico2");
    EXPECT_NE(e.detail().find("(a)=(1)"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("\nDETAIL: " + e.detail()), std::string::npos);
  }
}

// ---- statement log ---------------------------------------------------------------------

TEST_F(QueryTest, LogHoldsTheOracleTextValuesTimeAndOutcome) {
  // Only statements run while the capture lives are logged: here two. The text is kept as written
  // (SYSDATE, DUAL, line break included). A value shows as NAME=value (type), with a string's
  // inner quote left unescaped. The outcome is "1 rows", or "error: " with the SQLSTATE.
  LogCapture log;
  Query q(db);
  q.addLine("select :empresa x,");
  q.addLine("  SYSDATE d FROM DUAL");
  q.setFloat("EMPRESA", 7);
  q.open();
  Query bad(db);
  bad.addLine("select * from nao_existe where a = :nome");
  bad.setString("nome", "o'x");
  EXPECT_THROW(bad.open(), DatabaseError);
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].oracleText, "select :empresa x,\n  SYSDATE d FROM DUAL");
  EXPECT_EQ(entries[0].boundValues, QStringList{"EMPRESA=7 (float)"});
  EXPECT_EQ(entries[0].outcome, "1 rows");
  EXPECT_GT(entries[0].milliseconds, 0);
  EXPECT_EQ(entries[1].boundValues, QStringList{"NOME='o'x' (string)"});
  EXPECT_TRUE(entries[1].outcome.startsWith("error: ")) << entries[1].outcome.toStdString();
  EXPECT_TRUE(entries[1].outcome.contains("42P01"));
}

TEST_F(QueryTest, LogMasksTheRolePassword) {
  // Creating the role only when pg_roles lacks it lets repeated runs share it. It runs on a
  // separate raw connection, outside the query log.
  test::execRaw(test::connectRaw().get(),
                "do $$ begin if not exists (select 1 from pg_roles where rolname = 'tarvo_user') then "
                "create role tarvo_user nologin; end if; end $$");
  LogCapture log;
  Query q(db);
  // The password after IDENTIFIED BY becomes eight asterisks in the logged text. current_user
  // afterwards shows the role really took effect. Every entry's text and outcome are checked, not
  // just the first.
  q.addLine("SET ROLE TARVO_USER IDENTIFIED BY SEGREDO123");
  q.execute();
  EXPECT_EQ(test::scalar(db, "select current_user from dual"), "tarvo_user");
  const auto entries = log.entries();
  ASSERT_GE(entries.size(), 1u);
  EXPECT_EQ(entries[0].oracleText, "SET ROLE TARVO_USER IDENTIFIED BY ********");
  for (const auto& e : entries) {
    EXPECT_FALSE(e.oracleText.contains("SEGREDO123"));
    EXPECT_FALSE(e.outcome.contains("SEGREDO123"));
  }
}

}
