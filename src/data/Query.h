#pragma once
#include "BoundValue.h"
#include "ClientEncoding.h"
#include "DialectAdapter.h"
#include "PgResultPtr.h"
#include "PgValueCodec.h"
#include "QueryObserver.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <libpq-fe.h>
#include <map>
#include <vector>

namespace tarvo {

class Database;
class Query;

// One field of the current row of an open query (a light view; valid while the row is).
// Conversions follow the column's server type: integer and numeric columns read as
// numbers, date and timestamp columns as QDate / QDateTime (local time), the rest as
// text. asString() shows numbers as Oracle does ("1.50" -> "1.5"), dates as "dd/MM/yyyy"
// and date-times as "dd/MM/yyyy HH:mm:ss" (the time left out at midnight). With no current
// row (empty result) every field reads as null.
class Field {
public:
  Field(const Query* q, int column) : q_(q), col_(column) {}
  QString name() const;
  bool isNull() const;
  QString asString() const;      // null reads ""
  double asFloat() const;        // null reads 0
  qint64 asInteger() const;      // null reads 0
  QDate asDate() const;          // null reads an invalid date
  QDateTime asDateTime() const;  // null reads an invalid date-time
  QVariant value() const;        // typed by the column's server type; null gives QVariant()

private:
  const Query* q_;
  int col_;
};

// A statement as lines on a named connection, parameters bound by name (every occurrence
// of one name carries one value), a cursor over the result. The text stays in Oracle's
// dialect; the connection's adapter rewrites it when it runs. Frees its result itself.
class Query {
public:
  explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
  explicit Query(Database& db);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // The connection; ConnectionUnavailable once that connection object has been destroyed.
  Database& database() const;
  // Called by a Database being destroyed: the query closes and runs no more.
  void detachFromDatabase();

  // Statement text. Changing it closes the query and keeps the bound parameter values.
  QStringList& sql() { return sql_; }
  const QStringList& sql() const { return sql_; }
  void setSql(const QStringList& lines);
  void addLine(const QString& line);
  void clearSql();

  // Parameters by name, without regard to case ("CODIGO_EMPRESA" sets ":codigo_empresa").
  void setFloat(const QString& name, double value);
  void setInteger(const QString& name, qint64 value);
  void setString(const QString& name, const QString& value);
  void setDate(const QString& name, const QDate& value);          // invalid date binds null
  void setDateTime(const QString& name, const QDateTime& value);  // invalid binds null
  void setNull(const QString& name, ParamType type);
  bool hasParam(const QString& name) const;

  // Running.
  // open() always runs the statement anew (the text may have been edited through sql());
  // a statement that returns no rows raises DataLayerError after it ran.
  void open();     // runs a statement that returns rows; cursor on the first row
  void execute();  // runs a statement (or block) for its effect
  void close();    // frees the result; parameters and text stay
  // Holds a copy of some rows and columns of another open query's result, in the order
  // given, without running anything: one statement that returns several tables at once
  // hands each its own query. The copy keeps the columns' names and types.
  void openCopy(const Query& source, const std::vector<int>& rows, const std::vector<int>& columns);
  bool isOpen() const { return result_ != nullptr; }

  // Cursor. next() on the last row sets eof() and stays on that row, as BDE does.
  void first();
  void next();
  void moveTo(int row);
  bool eof() const;  // past the last row, or no rows
  bool isEmpty() const { return recordCount() == 0; }
  int recordCount() const;
  int currentRow() const { return row_; }

  // Fields of the current row.
  int fieldCount() const;
  QString fieldName(int column) const;
  // By name, without regard to case (as Qt folds it); a name found in two columns is the
  // first of them. Any spelling: QString, a literal, UTF-8 or Latin-1 bytes.
  int fieldIndex(QAnyStringView name) const;  // -1 when absent
  Field field(QAnyStringView name) const {     // DataLayerError when absent
    const int c = fieldIndex(name);
    if (c < 0) noFieldNamed(name);
    return Field(this, c);
  }
  Field field(int column) const {
    if (column < 0 || size_t(column) >= kinds_.size()) noFieldAt(column);
    return Field(this, column);
  }
  Field operator[](QAnyStringView name) const { return field(name); }

  // Followers of the query's state (data-aware controls). An observer that dies first
  // removes itself; one still attached when the query dies is told so.
  void addObserver(QueryObserver* observer);
  void removeObserver(QueryObserver* observer);

  // Internals for Field.
  ColumnKind columnKind(int column) const { return kinds_[column]; }
  const char* rawCell(int row, int column, int& length) const;  // null for a null cell or no such row
  QString decodeText(const char* s, int length) const { return encoding_.decode(s, length); }
  bool cellIsNull(int row, int column) const;
  QString cellText(int row, int column) const;
  QVariant cellValue(int row, int column) const;

private:
  [[noreturn]] static void noFieldNamed(QAnyStringView name);
  [[noreturn]] static void noFieldAt(int column);
  int lookUp(QAnyStringView name) const;
  void bind(const QString& name, ParamType type, const QVariant& v, bool isNull);
  PgResultPtr run(bool expectRows);
  const AdaptedBatch& adapted(const QString& text);
  void record(const QString& text, const AdaptedBatch& batch, double ms, const QString& outcome) const;
  void takeResult(PgResultPtr r);
  void notifyStateChanged();

  Database* db_;
  QStringList sql_;
  std::map<QString, BoundValue> params_;  // keyed by upper-cased name
  PgResultPtr result_;
  int rows_ = 0;
  int row_ = 0;
  bool eof_ = true;
  std::vector<ColumnKind> kinds_;
  ClientEncoding encoding_;
  QStringList names_;
  std::vector<bool> firstOfName_;  // no earlier column has the same name
  // Code reads the columns in order: the column after the one found last (the first after
  // the last) is tried first.
  mutable size_t nextGuess_ = 0;
  // How the caller last spelled each column's name, byte for byte: asked again row after row
  // with the same text, a plain comparison finds it. Only the first column of a name holds one.
  struct Spelling {
    QByteArray bytes;
    qsizetype key = -1;  // the length in bytes and the form (UTF-16, UTF-8, Latin-1) together
    static qsizetype keyOf(QAnyStringView name);
    bool is(QAnyStringView name) const;
  };
  mutable std::vector<Spelling> spellings_;
  QString adaptedFor_;  // the Oracle text adaptedBatch_ was made from
  AdaptedBatch adaptedBatch_;
  DialectAdapter::Dialect adaptedDialect_ = DialectAdapter::Dialect::PostgreSQL;
  std::vector<QueryObserver*> observers_;
};

// Inline: every typed read goes through it. A null cell has the length 0 (libpq's own
// rule), so only an empty cell pays for the question whether it is null.
inline const char* Query::rawCell(int row, int column, int& length) const {
  if (row < 0 || row >= rows_) return nullptr;  // rows_ is 0 with no result
  const PGresult* res = result_.get();
  length = PQgetlength(res, row, column);
  if (length == 0 && PQgetisnull(res, row, column)) return nullptr;
  return PQgetvalue(res, row, column);
}

}
