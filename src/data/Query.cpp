#include "Query.h"

#include "Database.h"
#include "ConnectionUnavailable.h"
#include "DataLayerError.h"
#include "ShortDateFormat.h"
#include "StatementExecutor.h"
#include "StatementFaults.h"
#include "SecretMask.h"
#include "StatementLog.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvo {

namespace {

Database& databaseNamed(const QString& name) {
  Database* db = Database::byName(name);
  if (!db) throw ConnectionUnavailable("Não existe a conexão de banco de dados \"" + name.toStdString() + "\".");
  return *db;
}

// Days since 1899-12-30, the fraction being the time of day.
double dayNumber(const QDateTime& dt) {
  static const QDate epoch(1899, 12, 30);
  return double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Parameters are keyed by upper-cased name without the leading ":".
QString parameterKey(const QString& name) {
  QString key = name.toUpper();
  if (key.startsWith(u':')) key.remove(0, 1);
  return key;
}

[[noreturn]] void notConvertible(const QString& text, const char* what) {
  throw DataLayerError("'" + text.toStdString() + "' não é " + what + " válido.");
}

char16_t unitOf(QChar c) { return c.unicode(); }
char16_t unitOf(QLatin1Char c) { return char16_t(uchar(c.toLatin1())); }
char16_t unitOf(char c) { return char16_t(uchar(c)); }

// Equal without regard to case, as Qt folds it. Names are compared once per field read, row
// after row: plain ASCII, nearly every name, is compared here by hand; the first other
// character hands the whole comparison to Qt.
bool sameName(QStringView candidate, QAnyStringView name) {
  return name.visit([&](auto view) {
    const qsizetype common = std::min(candidate.size(), view.size());
    for (qsizetype i = 0; i < common; ++i) {
      const char16_t a = candidate[i].unicode();
      const char16_t b = unitOf(view[i]);
      if (a >= 128 || b >= 128) return QAnyStringView::compare(candidate, name, Qt::CaseInsensitive) == 0;
      if (a == b) continue;
      const char16_t lower = a | 0x20;
      if (lower != (b | 0x20) || lower < 'a' || lower > 'z') return false;
    }
    // Only ASCII so far: what is left of the longer one is at least one more character.
    return candidate.size() == view.size();
  });
}

int formOf(QAnyStringView name) {
  return name.visit([](auto view) {
    using View = decltype(view);
    return std::is_same_v<View, QStringView> ? 2 : std::is_same_v<View, QUtf8StringView> ? 1 : 0;
  });
}

}

// ---- Field -----------------------------------------------------------------------------

QString Field::name() const { return q_->fieldName(col_); }

bool Field::isNull() const { return q_->cellIsNull(q_->currentRow(), col_); }

QString Field::asString() const { return q_->cellText(q_->currentRow(), col_); }

double Field::asFloat() const {
  int len = 0;
  const char* s = q_->rawCell(q_->currentRow(), col_, len);
  if (!s) return 0;
  switch (q_->columnKind(col_)) {
    case ColumnKind::Date:
    case ColumnKind::Timestamp:
    case ColumnKind::TimestampTz: return dayNumber(asDateTime());
    case ColumnKind::Boolean: return PgValueCodec::parseBool(s, len) ? 1 : 0;
    default: break;
  }
  double d = 0;
  if (!PgValueCodec::parseDouble(s, len, d)) notConvertible(q_->decodeText(s, len), "um número");
  return d;
}

qint64 Field::asInteger() const {
  int len = 0;
  const char* s = q_->rawCell(q_->currentRow(), col_, len);
  if (!s) return 0;
  qint64 i = 0;
  if (q_->columnKind(col_) == ColumnKind::Boolean) return PgValueCodec::parseBool(s, len) ? 1 : 0;
  if (PgValueCodec::parseInt64(s, len, i)) return i;
  return std::llround(asFloat());
}

QDate Field::asDate() const {
  int len = 0;
  const char* s = q_->rawCell(q_->currentRow(), col_, len);
  if (!s) return {};
  if (q_->columnKind(col_) == ColumnKind::Date) return PgValueCodec::parseDate(s, len);
  return asDateTime().date();
}

QDateTime Field::asDateTime() const {
  int len = 0;
  const char* s = q_->rawCell(q_->currentRow(), col_, len);
  if (!s) return {};
  if (q_->columnKind(col_) == ColumnKind::Date) return QDateTime(PgValueCodec::parseDate(s, len), QTime(0, 0));
  return PgValueCodec::parseTimestamp(s, len);
}

QVariant Field::value() const { return q_->cellValue(q_->currentRow(), col_); }

// ---- Query -----------------------------------------------------------------------------

Query::Query(const QString& databaseName) : Query(databaseNamed(databaseName)) {}

Query::Query(Database& db) : db_(&db) { db_->registerQuery(this); }

Query::~Query() {
  // Observers learn of the end first, so that closing reaches nobody.
  const std::vector<QueryObserver*> observers = std::move(observers_);
  observers_.clear();
  for (QueryObserver* o : observers) o->queryDestroyed();
  close();
  if (db_) db_->unregisterQuery(this);
}

Database& Query::database() const {
  if (!db_) throw ConnectionUnavailable("A conexão de banco de dados desta consulta não existe mais.");
  return *db_;
}

void Query::detachFromDatabase() {
  close();
  db_ = nullptr;
}

void Query::setSql(const QStringList& lines) {
  close();
  sql_ = lines;
}

void Query::addLine(const QString& line) {
  close();
  sql_.append(line);
}

void Query::clearSql() {
  close();
  sql_.clear();
}

void Query::bind(const QString& name, ParamType type, const QVariant& v, bool isNull) {
  params_[parameterKey(name)] = BoundValue{type, v, isNull};
}

void Query::setFloat(const QString& name, double value) { bind(name, ParamType::Float, value, false); }
void Query::setInteger(const QString& name, qint64 value) { bind(name, ParamType::Integer, value, false); }
void Query::setString(const QString& name, const QString& value) { bind(name, ParamType::String, value, false); }
void Query::setDate(const QString& name, const QDate& value) { bind(name, ParamType::Date, value, !value.isValid()); }
void Query::setDateTime(const QString& name, const QDateTime& value) {
  bind(name, ParamType::DateTime, value, !value.isValid());
}
void Query::setNull(const QString& name, ParamType type) { bind(name, type, QVariant(), true); }

bool Query::hasParam(const QString& name) const { return params_.count(parameterKey(name)) > 0; }

const AdaptedBatch& Query::adapted(const QString& text) {
  const DialectAdapter& adapter = database().adapter();
  // A query may outlive a hand-over to a server of the other dialect.
  if (text != adaptedFor_ || adaptedBatch_.statements.empty() || adapter.dialect() != adaptedDialect_) {
    adaptedBatch_ = adapter.adapt(text);
    adaptedFor_ = text;
    adaptedDialect_ = adapter.dialect();
  }
  return adaptedBatch_;
}

void Query::record(const QString& text, const AdaptedBatch& batch, double ms, const QString& outcome) const {
  StatementLogEntry e;
  e.oracleText = SecretMask::masked(text);
  for (const QString& name : batch.paramNames()) {
    const auto it = params_.find(name);
    e.boundValues.append(
        name + u'=' + (it == params_.end() ? QStringLiteral("(unbound)") : PgValueCodec::displayParameter(it->second)));
  }
  e.milliseconds = ms;
  e.outcome = outcome;
  StatementLog::instance().record(std::move(e));
}

PgResultPtr Query::run(bool expectRows) {
  const QString text = sql_.join(u'\n');
  AdaptedBatch injected;
  if (StatementFaults::shouldFail(text))
    injected.statements.push_back({AdaptedStatement::Kind::Statement, StatementFaults::failingStatement(), {}});
  const AdaptedBatch& batch = injected.statements.empty() ? adapted(text) : injected;
  const bool logging = StatementLog::instance().enabled();
  QElapsedTimer timer;
  timer.start();
  try {
    Database& db = database();
    // Connecting may run the after-connect statements: before this statement takes the slot.
    Connection& conn = db.ensureConnected();
    Database::StatementSlot slot(db);
    StatementExecutor exec(
        conn,
        [this](const QString& n) -> const BoundValue* {
          const auto it = params_.find(n);
          return it == params_.end() ? nullptr : &it->second;
        },
        db.statementWait());
    if (expectRows && batch.isBlock) throw DataLayerError("Um bloco BEGIN ... END; não retorna linhas para abrir.");
    PgResultPtr r = exec.runBatch(batch);
    if (expectRows && (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK))
      throw DataLayerError("A instrução não retornou linhas para abrir.");
    if (logging) {
      const QString outcome = r && PQresultStatus(r.get()) == PGRES_TUPLES_OK
                                  ? QStringLiteral("%1 rows").arg(PQntuples(r.get()))
                                  : QStringLiteral("ok");
      record(text, batch, timer.nsecsElapsed() / 1e6, outcome);
    }
    return r;
  } catch (const std::exception& e) {
    if (logging)
      record(text, batch, timer.nsecsElapsed() / 1e6,
             QStringLiteral("error: ") + SecretMask::masked(QString::fromUtf8(e.what())));
    throw;
  }
}

void Query::takeResult(PgResultPtr r) {
  result_ = std::move(r);
  const PGresult* res = result_.get();
  // The cells are in the encoding the connection spoke when they came.
  encoding_ = database().cellEncoding();
  rows_ = PQntuples(res);
  row_ = 0;
  eof_ = rows_ == 0;
  const int n = PQnfields(res);
  kinds_.resize(n);
  names_.clear();
  firstOfName_.clear();
  for (int c = 0; c < n; ++c) {
    kinds_[c] = PgValueCodec::columnKind(PQftype(res, c));
    names_.append(adaptedBatch_.reportedColumnName(encoding_.decode(PQfname(res, c))));
    bool first = true;
    for (int earlier = 0; first && earlier < c; ++earlier) first = !sameName(names_[earlier], names_[c]);
    firstOfName_.push_back(first);
  }
  spellings_.assign(n, {});
  nextGuess_ = 0;
}

void Query::open() {
  close();
  takeResult(run(true));
  notifyStateChanged();
}

void Query::openCopy(const Query& source, const std::vector<int>& rows, const std::vector<int>& columns) {
  const PGresult* from = source.result_.get();
  if (!from) throw DataLayerError("A consulta de origem não está aberta.");
  for (const int c : columns)
    if (c < 0 || c >= PQnfields(from)) throw DataLayerError("Não há campo na posição " + std::to_string(c) + ".");
  for (const int r : rows)
    if (r < 0 || r >= PQntuples(from)) throw DataLayerError("Não há linha na posição " + std::to_string(r) + ".");
  PgResultPtr copy(PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK));
  std::vector<PGresAttDesc> attributes(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const int c = columns[i];
    attributes[i] = PGresAttDesc{PQfname(from, c), PQftable(from, c), PQftablecol(from, c), PQfformat(from, c),
                                 PQftype(from, c), PQfsize(from, c),  PQfmod(from, c)};
  }
  bool ok = copy && PQsetResultAttrs(copy.get(), int(attributes.size()), attributes.data());
  for (size_t r = 0; ok && r < rows.size(); ++r)
    for (size_t i = 0; ok && i < columns.size(); ++i) {
      const int c = columns[i];
      const bool null = PQgetisnull(from, rows[r], c);
      // PQsetvalue copies the bytes; a null cell is a null pointer.
      ok = PQsetvalue(copy.get(), int(r), int(i), null ? nullptr : PQgetvalue(from, rows[r], c),
                      null ? -1 : PQgetlength(from, rows[r], c));
    }
  if (!ok) throw DataLayerError("Memória insuficiente para copiar o resultado da consulta.");
  close();
  takeResult(std::move(copy));
  // As the source reported them (Oracle's case), not as the server spelled them.
  for (size_t i = 0; i < columns.size(); ++i) names_[qsizetype(i)] = source.names_[columns[i]];
  notifyStateChanged();
}

void Query::execute() {
  close();
  run(false);
}

void Query::close() {
  const bool wasOpen = result_ != nullptr;
  result_.reset();
  rows_ = 0;
  row_ = 0;
  eof_ = true;
  kinds_.clear();
  names_.clear();
  firstOfName_.clear();
  spellings_.clear();
  if (wasOpen) notifyStateChanged();
}

void Query::addObserver(QueryObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void Query::removeObserver(QueryObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Query::notifyStateChanged() {
  // A copy: an observer may detach itself while it is told.
  const std::vector<QueryObserver*> observers = observers_;
  for (QueryObserver* o : observers) o->queryStateChanged();
}

void Query::first() {
  row_ = 0;
  eof_ = rows_ == 0;
}

void Query::next() {
  if (row_ + 1 < rows_)
    ++row_;
  else
    eof_ = true;
}

void Query::moveTo(int row) {
  if (rows_ == 0) return;
  row_ = std::clamp(row, 0, rows_ - 1);
  eof_ = false;
}

bool Query::eof() const { return eof_; }

int Query::recordCount() const { return rows_; }

int Query::fieldCount() const { return result_ ? PQnfields(result_.get()) : 0; }

QString Query::fieldName(int column) const {
  if (column < 0 || column >= names_.size())
    throw DataLayerError("Não há campo na posição " + std::to_string(column) + ".");
  return names_[column];
}

qsizetype Query::Spelling::keyOf(QAnyStringView name) { return name.size_bytes() * 4 + formOf(name); }

namespace {

template <typename Word>
Word wordAt(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Names are a few bytes long: compared in place a word at a time, the last word overlapping
// the one before, without a call and without reading past either end.
template <typename Word>
Q_ALWAYS_INLINE bool sameWords(const char* a, const char* b, qsizetype size) {
  constexpr qsizetype n = sizeof(Word);
  for (; size > n; size -= n, a += n, b += n)
    if (wordAt<Word>(a) != wordAt<Word>(b)) return false;
  return wordAt<Word>(a + size - n) == wordAt<Word>(b + size - n);
}

Q_ALWAYS_INLINE bool sameBytes(const char* a, const char* b, qsizetype size) {
  if (size >= 8) return sameWords<quint64>(a, b, size);
  if (size >= 4) return sameWords<quint32>(a, b, size);
  if (size >= 2) return sameWords<quint16>(a, b, size);
  return size == 0 || *a == *b;
}

}

inline bool Query::Spelling::is(QAnyStringView name) const {
  return key == keyOf(name) && sameBytes(bytes.constData(), static_cast<const char*>(name.data()), name.size_bytes());
}

// Code reads fields by name row after row, in the order of the columns, with the same
// spelling each time: the column after the one found last, compared byte for byte, answers
// nearly every call.
int Query::fieldIndex(QAnyStringView name) const {
  const size_t guess = nextGuess_;
  if (guess < spellings_.size() && spellings_[guess].is(name)) {
    nextGuess_ = guess + 1 == spellings_.size() ? 0 : guess + 1;
    return int(guess);
  }
  return lookUp(name);
}

int Query::lookUp(QAnyStringView name) const {
  const qsizetype n = names_.size();
  const auto found = [&](qsizetype c) {
    nextGuess_ = size_t(c + 1 == n ? 0 : c + 1);
    Spelling& last = spellings_[c];
    if (!last.is(name)) {
      last.bytes = QByteArray(static_cast<const char*>(name.data()), name.size_bytes());
      last.key = Spelling::keyOf(name);
    }
    return int(c);
  };
  // A spelling not seen before at the guess, or the guess not the first of its name.
  const qsizetype guess = qsizetype(nextGuess_ < size_t(n) ? nextGuess_ : 0);
  if (n > 0 && firstOfName_[guess] && sameName(names_[guess], name)) return found(guess);
  for (qsizetype c = 0; c < n; ++c)
    if (sameName(names_[c], name)) return found(c);
  return -1;
}

void Query::noFieldNamed(QAnyStringView name) {
  throw DataLayerError("O campo '" + name.toString().toStdString() + "' não existe no resultado.");
}

void Query::noFieldAt(int column) {
  throw DataLayerError("Não há campo na posição " + std::to_string(column) + ".");
}

bool Query::cellIsNull(int row, int column) const {
  return row < 0 || row >= rows_ || PQgetisnull(result_.get(), row, column);
}

QString Query::cellText(int row, int column) const {
  int len = 0;
  const char* s = rawCell(row, column, len);
  if (!s) return QString();
  switch (kinds_[column]) {
    case ColumnKind::Numeric: return PgValueCodec::trimNumeric(s, len);
    case ColumnKind::Date: return ShortDateFormat::format(PgValueCodec::parseDate(s, len));
    case ColumnKind::Timestamp:
    case ColumnKind::TimestampTz: return ShortDateFormat::format(PgValueCodec::parseTimestamp(s, len));
    case ColumnKind::Boolean: return PgValueCodec::parseBool(s, len) ? QStringLiteral("True") : QStringLiteral("False");
    default: return encoding_.decode(s, len);
  }
}

QVariant Query::cellValue(int row, int column) const {
  int len = 0;
  const char* s = rawCell(row, column, len);
  if (!s) return QVariant();
  switch (kinds_[column]) {
    case ColumnKind::Integer: {
      qint64 i = 0;
      return PgValueCodec::parseInt64(s, len, i) ? QVariant(i) : QVariant(encoding_.decode(s, len));
    }
    case ColumnKind::Numeric:
    case ColumnKind::Float: {
      double d = 0;
      return PgValueCodec::parseDouble(s, len, d) ? QVariant(d) : QVariant(encoding_.decode(s, len));
    }
    case ColumnKind::Boolean: return QVariant(PgValueCodec::parseBool(s, len));
    case ColumnKind::Date: return QVariant(PgValueCodec::parseDate(s, len));
    case ColumnKind::Timestamp:
    case ColumnKind::TimestampTz: return QVariant(PgValueCodec::parseTimestamp(s, len));
    case ColumnKind::Text: break;
  }
  return QVariant(encoding_.decode(s, len));
}

}
