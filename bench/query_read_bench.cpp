// Reading a 100k-row result through Query (adapter, typed fields by name) against two
// references measured in the same run, the sides alternating round by round:
//  - libpq building the same values the data layer hands out (qint64, double, QString,
//    QDateTime): what any layer returning Qt's types pays; goal <= 1.05;
//  - Qt's own QSqlQuery over the QPSQL driver, forward-only, reading the same rows into the
//    same types: what a Qt developer would use instead; goal <= 0.4 with TZ set (as on a
//    desktop), the figure with TZ unset beside it (Qt then asks the C library for the zone
//    file at every local date-time).
// libpq alone with plain C types is measured too, for the spread line only.
// Over ODBC, through the PostgreSQL ODBC driver on the same server: Query over its ODBC driver
// against QSqlQuery over Qt's QODBC on the same driver (goal <= 0.6), and against Query over
// libpq (printed, no goal).
// Needs PG* pointing at a cluster (scripts/bench starts one).
#include "BenchDatabase.h"
#include "Database.h"
#include "PairedRatio.h"
#include "Query.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int kRows = 100000;
const char* const kSelect = "select id, valor, nome, data from bench_leitura order by id";

PGconn* rawConnection() {
  static PGconn* conn = [] {
    PGconn* c = tarvo::bench::connectOrExit();
    PQclear(PQexec(c, "drop table if exists bench_leitura"));
    const std::string create =
        "create table bench_leitura as select g id, (g * 1.25)::numeric(14,2) valor, "
        "'Razão social número ' || g nome, timestamp '2024-01-01' + g * interval '1 minute' data "
        "from generate_series(1, " +
        std::to_string(kRows) + ") g";
    PQclear(PQexec(c, create.c_str()));
    PQclear(PQexec(c, "vacuum analyze bench_leitura"));
    return c;
  }();
  return conn;
}

// What hand-written libpq code does with each row: numbers parsed, text copied, the
// date-time split into its parts.
struct RawRow {
  long long id;
  double valor;
  std::string nome;
  int dt[6];
};

void parseTimestamp(const char* s, int* out) {
  auto num = [&](int from, int len) {
    int v = 0;
    std::from_chars(s + from, s + from + len, v);
    return v;
  };
  out[0] = num(0, 4);
  out[1] = num(5, 2);
  out[2] = num(8, 2);
  out[3] = num(11, 2);
  out[4] = num(14, 2);
  out[5] = num(17, 2);
}

// One reading of every row with libpq alone; returns the rows read.
int readWithLibpq() {
  PGresult* r = PQexecParams(rawConnection(), kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int n = PQntuples(r);
  RawRow row{};
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const char* id = PQgetvalue(r, i, 0);
    std::from_chars(id, id + PQgetlength(r, i, 0), row.id);
    const char* v = PQgetvalue(r, i, 1);
    std::from_chars(v, v + PQgetlength(r, i, 1), row.valor);
    row.nome.assign(PQgetvalue(r, i, 2), PQgetlength(r, i, 2));
    parseTimestamp(PQgetvalue(r, i, 3), row.dt);
    sum += row.valor + double(row.id) + double(row.nome.size()) + row.dt[5];
  }
  benchmark::DoNotOptimize(sum);
  PQclear(r);
  return n;
}

// libpq again, building the values the data layer hands out (QString, QDateTime) in the
// plainest way: what any layer returning Qt's types pays before doing anything of its own.
int readWithLibpqIntoQtValues() {
  PGresult* r = PQexecParams(rawConnection(), kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int n = PQntuples(r);
  double sum = 0;
  int dt[6];
  for (int i = 0; i < n; ++i) {
    long long id = 0;
    double valor = 0;
    const char* s = PQgetvalue(r, i, 0);
    std::from_chars(s, s + PQgetlength(r, i, 0), id);
    s = PQgetvalue(r, i, 1);
    std::from_chars(s, s + PQgetlength(r, i, 1), valor);
    const QString nome = QString::fromUtf8(PQgetvalue(r, i, 2), PQgetlength(r, i, 2));
    parseTimestamp(PQgetvalue(r, i, 3), dt);
    const QDateTime data(QDate(dt[0], dt[1], dt[2]), QTime(dt[3], dt[4], dt[5]), Qt::OffsetFromUTC, 0);
    sum += valor + double(id) + double(nome.size()) + data.time().second();
  }
  benchmark::DoNotOptimize(sum);
  PQclear(r);
  return n;
}

// The connection readWithQuery reads through (libpq or ODBC).
const char* queryConnection = "Data_Base";

// The same through the data layer, as the library's code reads rows.
int readWithQuery() {
  tarvo::Query q(QString::fromLatin1(queryConnection));
  q.addLine("select id, valor, nome, data");
  q.addLine("  from bench_leitura order by id");
  q.open();
  double sum = 0;
  for (; !q.eof(); q.next()) {
    const qint64 id = q.field("ID").asInteger();
    const double valor = q.field("VALOR").asFloat();
    const QString nome = q.field("NOME").asString();
    const QDateTime data = q.field("DATA").asDateTime();
    sum += valor + double(id) + double(nome.size()) + data.time().second();
  }
  benchmark::DoNotOptimize(sum);
  return q.recordCount();
}

// The connection of Qt's own driver, to the same server PG* names.
QSqlDatabase qtConnection() {
  static const QString name = [] {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    const auto env = [](const char* var) { return QString::fromLocal8Bit(qgetenv(var)); };
    db.setHostName(env("PGHOST"));
    db.setPort(env("PGPORT").isEmpty() ? 5432 : env("PGPORT").toInt());
    db.setDatabaseName(env("PGDATABASE"));
    db.setUserName(env("PGUSER"));
    if (!db.open()) {
      std::fprintf(stderr, "QPSQL cannot connect: %s\n", qPrintable(db.lastError().text()));
      std::exit(1);
    }
    return db.connectionName();
  }();
  return QSqlDatabase::database(name, false);
}

// The same server through psqlODBC, as the ODBC sides reach it.
QString odbcConnectionString() {
  const auto env = [](const char* var, const char* otherwise) {
    const QString v = QString::fromLocal8Bit(qgetenv(var));
    return v.isEmpty() ? QString::fromLatin1(otherwise) : v;
  };
  return QStringLiteral("Driver={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;UID=%4;BoolsAsChar=0;"
                        "Protocol=7.4-0")
      .arg(env("PGHOST", "localhost"), env("PGPORT", "5432"), env("PGDATABASE", "tarvo"), env("PGUSER", "tarvo"));
}

// Qt's ODBC driver on that connection string.
QSqlDatabase qtOdbcConnection() {
  static const QString name = [] {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench_odbc"));
    db.setDatabaseName(odbcConnectionString());
    if (!db.open()) {
      std::fprintf(stderr, "QODBC cannot connect: %s\n", qPrintable(db.lastError().text()));
      std::exit(1);
    }
    return db.connectionName();
  }();
  return QSqlDatabase::database(name, false);
}

// What a Qt developer writes: QSqlQuery, forward-only, values read by position into the
// same types.
int readWithQSqlQueryOn(const QSqlDatabase& connection) {
  QSqlQuery q(connection);
  q.setForwardOnly(true);
  if (!q.exec(QString::fromLatin1(kSelect))) {
    std::fprintf(stderr, "QSqlQuery: %s\n", qPrintable(q.lastError().text()));
    std::exit(1);
  }
  double sum = 0;
  int n = 0;
  while (q.next()) {
    const qint64 id = q.value(0).toLongLong();
    const double valor = q.value(1).toDouble();
    const QString nome = q.value(2).toString();
    const QDateTime data = q.value(3).toDateTime();
    sum += valor + double(id) + double(nome.size()) + data.time().second();
    ++n;
  }
  benchmark::DoNotOptimize(sum);
  return n;
}

int readWithQSqlQuery() { return readWithQSqlQueryOn(qtConnection()); }
int readWithQSqlQueryOverOdbc() { return readWithQSqlQueryOn(qtOdbcConnection()); }

double secondsOf(int (*read)(), benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  if (read() != kRows) state.SkipWithError("wrong row count");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PairedRatio overLibpqRatio;    // Query / libpq with plain C types
PairedRatio qtValuesRatio;     // libpq with Qt's types / libpq with plain C types
PairedRatio queryRatio;        // Query / libpq with Qt's types
PairedRatio qsqlRatio;         // Query / QSqlQuery, TZ set
PairedRatio qsqlTzUnsetRatio;  // Query / QSqlQuery, TZ unset
PairedRatio odbcRatio;         // Query over ODBC / QSqlQuery over QODBC
PairedRatio odbcOverLibpq;     // Query over ODBC / Query over libpq

// Each iteration is one round of every side; which side goes first turns round by round,
// so that no side always follows the same one.
void BM_QueryAgainstReferences(benchmark::State& state) {
  tarvo::Database db("Data_Base");
  db.adopt(rawConnection());
  int round = 0;
  for (auto _ : state) {
    double libpq = 0, qtValues = 0, query = 0, qsql = 0;
    const auto measure = [&](int side) {
      switch (side) {
        case 0: libpq = secondsOf(readWithLibpq, state); break;
        case 1: qtValues = secondsOf(readWithLibpqIntoQtValues, state); break;
        case 2: query = secondsOf(readWithQuery, state); break;
        default: qsql = secondsOf(readWithQSqlQuery, state); break;
      }
    };
    for (int i = 0; i < 4; ++i) measure((round + i) % 4);
    ++round;
    overLibpqRatio.add(libpq, query);
    qtValuesRatio.add(libpq, qtValues);
    queryRatio.add(qtValues, query);
    qsqlRatio.add(qsql, query);
  }
  state.SetItemsProcessed(state.iterations() * 4 * kRows);
}

// Query against QSqlQuery with TZ unset: Qt converts every date-time through the C
// library's local time, which then looks at the zone file each time.
void BM_QueryAgainstQSqlQueryTzUnset(benchmark::State& state) {
  tarvo::Database db("Data_Base");
  db.adopt(rawConnection());
  const QByteArray tz = qgetenv("TZ");
  qunsetenv("TZ");
  tzset();
  int round = 0;
  for (auto _ : state) {
    double query = 0, qsql = 0;
    if (round++ % 2) {
      query = secondsOf(readWithQuery, state);
      qsql = secondsOf(readWithQSqlQuery, state);
    } else {
      qsql = secondsOf(readWithQSqlQuery, state);
      query = secondsOf(readWithQuery, state);
    }
    qsqlTzUnsetRatio.add(qsql, query);
  }
  qputenv("TZ", tz);
  tzset();
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

// Query over its ODBC driver, QSqlQuery over QODBC on the same driver, and Query over libpq,
// in turn.
void BM_QueryOverOdbc(benchmark::State& state) {
  tarvo::Database libpq("Data_Base");
  libpq.adopt(rawConnection());
  tarvo::Database odbc("Odbc_Bench");
  tarvo::ParameterList params;
  params.setLines({QStringLiteral("ODBC CONNECTION=") + odbcConnectionString()});
  odbc.setParams(params);
  odbc.open();
  int round = 0;
  for (auto _ : state) {
    double overOdbc = 0, qodbc = 0, overLibpq = 0;
    const auto measure = [&](int side) {
      switch (side) {
        case 0:
          queryConnection = "Odbc_Bench";
          overOdbc = secondsOf(readWithQuery, state);
          break;
        case 1: qodbc = secondsOf(readWithQSqlQueryOverOdbc, state); break;
        default:
          queryConnection = "Data_Base";
          overLibpq = secondsOf(readWithQuery, state);
      }
    };
    for (int i = 0; i < 3; ++i) measure((round + i) % 3);
    ++round;
    odbcRatio.add(qodbc, overOdbc);
    odbcOverLibpq.add(overLibpq, overOdbc);
  }
  queryConnection = "Data_Base";
  state.SetItemsProcessed(state.iterations() * 3 * kRows);
}

BENCHMARK(BM_QueryAgainstReferences)->Unit(benchmark::kMillisecond)->Iterations(31)->UseRealTime();
BENCHMARK(BM_QueryAgainstQSqlQueryTzUnset)->Unit(benchmark::kMillisecond)->Iterations(11)->UseRealTime();
BENCHMARK(BM_QueryOverOdbc)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

}

int main(int argc, char** argv) {
  // A desktop session names its zone: TZ as given, else the machine's own zone by name.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  tzset();
  QCoreApplication app(argc, argv);  // Qt's SQL drivers are plugins: they need the application
  benchmark::Initialize(&argc, argv);
  // The table is built and read once before timing, so no side pays for a cold cache.
  PQclear(PQexec(rawConnection(), kSelect));
  if (readWithQSqlQuery() != kRows) {
    std::fprintf(stderr, "QSqlQuery read a different number of rows\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  std::printf(
      "query_read: libpq building QString and QDateTime takes %.3f of libpq alone (median, "
      "quartiles %.3f .. %.3f); Query takes %.3f of libpq alone (quartiles %.3f .. %.3f)\n",
      qtValuesRatio.median(), qtValuesRatio.quantile(0.25), qtValuesRatio.quantile(0.75), overLibpqRatio.median(),
      overLibpqRatio.quantile(0.25), overLibpqRatio.quantile(0.75));
  queryRatio.print("query_read", 1.05);
  std::printf("query_vs_qsqlquery: TZ=%s below; with TZ unset %.3f over %zu pairs (quartiles %.3f .. %.3f)\n",
              qgetenv("TZ").constData(), qsqlTzUnsetRatio.median(), qsqlTzUnsetRatio.pairs(),
              qsqlTzUnsetRatio.quantile(0.25), qsqlTzUnsetRatio.quantile(0.75));
  qsqlRatio.print("query_vs_qsqlquery", 0.4);
  std::printf("query_odbc_vs_libpq: Query over ODBC takes %.3f of Query over libpq (median of %zu pairs, "
              "quartiles %.3f .. %.3f; no goal)\n",
              odbcOverLibpq.median(), odbcOverLibpq.pairs(), odbcOverLibpq.quantile(0.25),
              odbcOverLibpq.quantile(0.75));
  odbcRatio.print("query_odbc_vs_qsqlquery", 0.6);
  PQclear(PQexec(rawConnection(), "drop table if exists bench_leitura"));
  PQfinish(rawConnection());
  QSqlDatabase::removeDatabase(QStringLiteral("bench"));
  QSqlDatabase::removeDatabase(QStringLiteral("bench_odbc"));
  benchmark::Shutdown();
  return 0;
}
