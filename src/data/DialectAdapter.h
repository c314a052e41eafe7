#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tarvo {

// One statement ready for the server. Parameters are numbered $1..$n in the order their
// names first occur; paramNames[k] (upper-cased) is the name behind $k+1.
struct AdaptedStatement {
  enum class Kind { Statement, Call, Commit, Rollback };
  Kind kind = Kind::Statement;
  QString text;
  QStringList paramNames;
};

// What one Oracle text becomes: a single statement, or the pieces of an anonymous block
// that the caller runs all-or-nothing.
struct AdaptedBatch {
  bool isBlock = false;
  std::vector<AdaptedStatement> statements;
  QStringList paramNames() const;  // every distinct name, in order of first occurrence

  // A result column's name as Oracle reports it. The stand-in folds an unquoted name to
  // lower case (ASCII letters only) where Oracle folds it to capitals: a name without an
  // ASCII capital comes back in capitals, unless the statement quotes it as it stands.
  // Names from an Oracle server are kept.
  QString reportedColumnName(const QString& serverName) const;
  bool foldsColumnNames = false;
  QStringList quotedWithoutCapitals;  // "x"-quoted names of the text that keep their case
};

// Rewrites the library's Oracle-dialect statements for the server they run on. For
// PostgreSQL it works on tokens (never inside literals, quoted names or comments) and keeps
// line breaks:
//  - :name and :1 become $n, one number per name (any case);
//  - BEGIN ... END; splits at its top-level ";" into pieces; a piece that names a routine
//    becomes CALL, with () when it has no arguments; COMMIT / ROLLBACK pieces are marked;
//  - owner.package.routine becomes owner.package$routine, with () when named bare;
//  - bare SYSDATE becomes SYSDATE();
//  - DELETE tbl becomes DELETE FROM tbl;
//  - a derived table after FROM / JOIN without an alias gets one (tarvo_dt1, ...);
//  - WHERE ROWNUM = 1 closing a query level (no ORDER BY, no set operator) becomes LIMIT 1;
//  - SET ROLE r IDENTIFIED BY p becomes SET ROLE r: the password is never sent;
//  - every LIKE gets an explicit empty ESCAPE '' after its pattern (unless it names one):
//    a backslash is an ordinary character there, as on Oracle;
//  - a quoted name in capitals ("NOME") becomes lower case ("nome"), as the stand-in
//    folds names to lower case where Oracle folds them to capitals;
//  - Oracle's q'[...]' literals get the standard spelling '...' (same value).
// Every rule takes one pass over the tokens: time grows linearly with the text.
// Two-part names (t.col) are left alone except as a whole block piece, where they name a
// routine. A text that ends inside a literal, a quoted name or a block comment is refused
// (DataLayerError). For an Oracle server the text goes unchanged as one statement.
class DialectAdapter {
public:
  enum class Dialect { PostgreSQL, Oracle };
  explicit DialectAdapter(Dialect dialect = Dialect::PostgreSQL) : dialect_(dialect) {}
  Dialect dialect() const { return dialect_; }

  AdaptedBatch adapt(const QString& oracleText) const;

  // The text with everything after "IDENTIFIED BY" (the password, whatever it holds)
  // replaced by "********", for the statement log and error texts.
  static QString maskSecrets(const QString& oracleText);

private:
  Dialect dialect_;
};

}
