#include "TestEnvironment.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace tarvo::test {

void prepareEnvironment() {
  const std::string sock = std::string(kPgDir) + "/sock";
  setenv("PGHOST", sock.c_str(), 0);
  setenv("PGPORT", "5432", 0);
  setenv("PGDATABASE", "tarvo", 0);
  setenv("PGUSER", "tarvo", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

std::string connectionString(const std::string& user) {
  const char* host = std::getenv("PGHOST");
  std::string h = host ? host : std::string(kPgDir) + "/sock";
  return "host=" + h + " port=5432 dbname=tarvo user=" + user;
}

bool odbcDriver() {
  const char* driver = std::getenv("TARVO_TEST_DRIVER");
  return driver && std::string(driver) == "odbc";
}

std::string odbcConnectionString(const std::string& user) {
  const char* host = std::getenv("PGHOST");
  std::string h = host ? host : std::string(kPgDir) + "/sock";
  return "Driver={PostgreSQL Unicode};Servername=" + h + ";Port=5432;Database=tarvo;UID=" + user +
         ";BoolsAsChar=0;Protocol=7.4-0";
}

PgConnPtr connectRaw(const std::string& user) {
  PgConnPtr c(PQconnectdb(connectionString(user).c_str()));
  if (!c || PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot connect to the test cluster: " +
                             std::string(c ? PQerrorMessage(c.get()) : "out of memory"));
  return c;
}

void execRaw(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  const auto st = PQresultStatus(r);
  std::string err = PQresultErrorMessage(r);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(err + " [" + sql + "]");
}

void insertSessionRow(PGconn* conn, const std::string& name, const std::string& value, int position) {
  const std::string pos = std::to_string(position);
  const char* values[] = {name.c_str(), value.c_str(), pos.c_str()};
  PGresult* r = PQexecParams(conn,
                             "insert into tarvo.tarvo_session (name, c_value, n_value) "
                             "values ($1, $2, $3::numeric)",
                             3, nullptr, values, nullptr, nullptr, 0);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  std::string err = PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error("cannot write a session row: " + err);
}

std::string scalarRaw(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    std::string err = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(err + " [" + sql + "]");
  }
  std::string v = (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)) ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return v;
}

PgConnPtr holdDemoDatabase() {
  PgConnPtr c = connectRaw();
  execRaw(c.get(), kDemoDatabaseLock);
  return c;
}

DemoFixture::DemoFixture(const char* fixture, const char* removal) : removal_(removal), hold_(holdDemoDatabase()) {
  auto c = connectRaw();
  execRaw(c.get(), removal_);
  execRaw(c.get(), fixture);
}

UnbalancedEntry::UnbalancedEntry(const std::string& name, int company, int chave) : name_(name) {
  auto c = connectRaw();
  execRaw(c.get(),
          "create or replace function public." + name_ +
              "() returns trigger language plpgsql as $$ begin new.valor := new.valor - 1; return new; end $$");
  execRaw(c.get(), "create trigger " + name_ + " before insert on tarvo_fis.lancamento_contabil for each row " +
                       "when (new.codigo_empresa = " + std::to_string(company) + " and new.chave = " +
                       std::to_string(chave) + " and new.natureza = 'C') execute function public." + name_ + "()");
}

UnbalancedEntry::~UnbalancedEntry() {
  try {
    auto c = connectRaw();
    execRaw(c.get(), "drop trigger if exists " + name_ + " on tarvo_fis.lancamento_contabil");
    execRaw(c.get(), "drop function if exists public." + name_ + "()");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the trigger " << name_ << " could not be removed: " << e.what();
  }
}

DemoFixture::~DemoFixture() {
  try {
    auto c = connectRaw();
    execRaw(c.get(), removal_);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the fixture's rows could not be removed: " << e.what();
  }
}

}
