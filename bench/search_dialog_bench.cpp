// The search dialog's open plus one search over 100k rows, against libpq alone running the
// same two statements (the texts the dialog sends, as the server receives them), in one
// run, the two sides alternating round by round so that machine noise hits both. Prints
// the median of the per-round ratios; the goal is <= 1.1.
// Needs PG* pointing at a cluster (scripts/bench starts one).
#include "DBGrid.h"
#include "Database.h"
#include "Dialogs.h"
#include "PesquisaGlobal.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "SearchStatement.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 15;
const QString kSelect = QStringLiteral("select codigo, nome, valor, data from bench_pesquisa");
const QString kTyped = QStringLiteral("número 4242");

PGconn* connectOrDie() {
  PGconn* c = PQconnectdb("");
  if (PQstatus(c) != CONNECTION_OK) {
    std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
    std::exit(1);
  }
  return c;
}

void exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
    std::exit(1);
  }
  PQclear(r);
}

template <typename T>
T* named(const QObject* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromLatin1(name));
  if (!found) {
    std::fprintf(stderr, "no control named %s\n", name);
    std::exit(1);
  }
  return found;
}

// Instead of a person: once the dialog is up, one search ("&Localizar"), then Cancel. No
// event loop runs, so what is timed is the dialog's own work (statements, grid model), not
// painting. A failing search reaches message() through the handler guard.
class OneSearch : public Dialogs {
public:
  ModalResult message(MessageKind, const QString& text, MessageButtons) override {
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
    std::exit(1);
  }
  ModalResult showModal(QDialog* window) override {
    window->show();
    named<QToolButton>(window, "B_Localiza")->click();
    auto* rowsShown = qobject_cast<QueryTableModel*>(named<DBGrid>(window, "DBGrid1")->model());
    const Query& query = *rowsShown->query();
    rows = query.recordCount();
    statements.push_back(query.sql().join(u'\n'));
    window->done(2);
    return ModalResult::Cancel;
  }
  ModalResult printDialog(QPrinter&) override {
    std::fprintf(stderr, "unexpected print dialog\n");
    std::exit(1);
  }
  int rows = -1;
  QStringList statements;
};

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// libpq alone: both statements, each result fetched whole and released.
double libpqRound(PGconn* c, const std::vector<std::string>& texts, int expectedRows) {
  const auto t0 = std::chrono::steady_clock::now();
  int last = -1;
  for (const std::string& t : texts) {
    PGresult* r = PQexecParams(c, t.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      std::fprintf(stderr, "libpq: %s", PQerrorMessage(c));
      std::exit(1);
    }
    last = PQntuples(r);
    PQclear(r);
  }
  const double ms = msSince(t0);
  if (last != expectedRows) {
    std::fprintf(stderr, "libpq found %d rows, the dialog %d\n", last, expectedRows);
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PGconn* conn = connectOrDie();
  exec(conn, "set client_min_messages = warning");
  exec(conn, "drop table if exists bench_pesquisa");
  exec(conn,
       "create table bench_pesquisa as select g codigo, 'Razão social número ' || g nome, "
       "(g * 1.25)::numeric(14,2) valor, timestamp '2024-01-01' + g * interval '1 minute' data "
       "from generate_series(1, " +
           std::to_string(kRows) + ") g");
  exec(conn, "vacuum analyze bench_pesquisa");
  int status = 0;
  {
    Database db(QStringLiteral("Data_Base"));
    db.adopt(conn);
    TF_PesquisaGlobal5 dialog;
    OneSearch user;
    Dialogs::install(&user);
    auto dialogRound = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      named<QLineEdit>(&dialog, "Word_Search")->setText(kTyped);
      dialog.Open(kSelect, 1, 2, 3, pgWordSearch);
      return msSince(t0);
    };
    // One round each before timing: the same statements, warm caches on both sides.
    dialogRound();
    std::vector<std::string> texts;
    {
      QStringList opened = SearchStatement::wrap(kSelect);
      const QString searched = user.statements.last();
      for (const QString& oracle : {opened.join(u'\n'), searched})
        for (const auto& piece : db.adapter().adapt(oracle).statements) texts.push_back(piece.text.toStdString());
    }
    const int rows = user.rows;
    libpqRound(conn, texts, rows);
    std::vector<double> ratios, dialogMs, libpqMs;
    for (int round = 0; round < kRounds; ++round) {
      double d, l;
      if (round % 2 == 0) {
        d = dialogRound();
        l = libpqRound(conn, texts, rows);
      } else {
        l = libpqRound(conn, texts, rows);
        d = dialogRound();
      }
      dialogMs.push_back(d);
      libpqMs.push_back(l);
      ratios.push_back(d / l);
    }
    Dialogs::install(nullptr);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf(
        "search dialog open + one search, 100k rows (%d found): dialog %.1f ms, libpq alone %.1f ms (medians of %d rounds)\n",
        rows, median(dialogMs), median(libpqMs), kRounds);
    std::printf("ratio search_dialog_open_search: %.3f (goal <= 1.1)\n", median(ratios));
    if (rows != 11) status = 1;
  }
  exec(conn, "drop table if exists bench_pesquisa");
  PQfinish(conn);
  return status;
}
