// The session table and the inconsistency table show each database session only its own rows.
#include "PgSession.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using tarvo::test::Param;
using tarvo::test::PgSession;

namespace {

struct TabelaPrivada {
  const char* nome;
  const char* view;
  const char* base;
  const char* insere;  // $1 marks the row
  const char* marca;   // the column that holds the mark
};

void PrintTo(const TabelaPrivada& t, std::ostream* os) { *os << t.nome; }

class SessaoPrivada : public ::testing::TestWithParam<TabelaPrivada> {
protected:
  void insere(PgSession& s, const std::string& marca) { s.exec(GetParam().insere, {Param::text(marca)}); }
  std::vector<std::string> marcas(PgSession& s) {
    return s.column(std::string("select ") + GetParam().marca + " from " + GetParam().view + " order by 1");
  }
  std::string contaNaBase(PgSession& dono, int pid) {
    return dono.scalar(std::string("select count(*) from ") + GetParam().base +
                       " where sessao_pid = " + std::to_string(pid));
  }
};

TEST_P(SessaoPrivada, TwoSessionsSeeOnlyTheirOwnRowsAcrossTransactions) {
  PgSession a, b;
  insere(a, "a1");
  insere(b, "b1");
  a.exec("BEGIN");
  insere(a, "a2");
  a.exec("COMMIT");
  EXPECT_EQ(marcas(a), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(marcas(b), (std::vector<std::string>{"b1"}));
  b.exec(std::string("delete from ") + GetParam().view);
  EXPECT_EQ(marcas(a), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_TRUE(marcas(b).empty());
  b.exec(std::string("update ") + GetParam().view + " set " + GetParam().marca + " = 'x'");
  EXPECT_EQ(marcas(a), (std::vector<std::string>{"a1", "a2"}));
  a.exec(std::string("delete from ") + GetParam().view);
}

TEST_P(SessaoPrivada, TheErpUserCannotReachTheBaseTable) {
  PgSession a;
  auto falha = a.failureOf(std::string("select * from ") + GetParam().base);
  ASSERT_TRUE(falha.has_value());
  EXPECT_EQ(falha->sqlstate, "42501");
}

TEST_P(SessaoPrivada, RowsOfAnEndedSessionAreRemovedByTheNextWriter) {
  PgSession dono(PgSession::As::Owner);
  int pidEncerrada;
  {
    PgSession encerrada;
    pidEncerrada = encerrada.backendPid();
    insere(encerrada, "velha");
    ASSERT_EQ(contaNaBase(dono, pidEncerrada), "1");
  }
  // the backend leaves the activity list shortly after the client disconnects
  for (int i = 0; i < 100 && dono.scalar("select count(*) from pg_stat_activity where pid = " +
                                         std::to_string(pidEncerrada)) != "0";
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PgSession seguinte;
  insere(seguinte, "nova");
  EXPECT_EQ(contaNaBase(dono, pidEncerrada), "0");
  EXPECT_EQ(marcas(seguinte), std::vector<std::string>{"nova"});
  seguinte.exec(std::string("delete from ") + GetParam().view);
}

TEST_P(SessaoPrivada, ALaterSessionWithTheSamePidDoesNotInheritRows) {
  PgSession dono(PgSession::As::Owner);
  PgSession a;
  insere(a, "a1");
  // a row stamped with this pid but another start time belongs to an earlier session
  dono.exec(std::string("update ") + GetParam().base +
            " set sessao_inicio = sessao_inicio - interval '1 hour' "
            "where sessao_pid = " +
            std::to_string(a.backendPid()));
  EXPECT_TRUE(marcas(a).empty());
  dono.exec(std::string("delete from ") + GetParam().base + " where sessao_pid = " + std::to_string(a.backendPid()));
}

INSTANTIATE_TEST_SUITE_P(
    Tabelas, SessaoPrivada,
    ::testing::Values(TabelaPrivada{"tarvo_session", "tarvo.tarvo_session", "tarvo.tarvo_session_dados",
                                    "insert into tarvo.tarvo_session (name, c_value, n_value) values ($1, 'v', 1)",
                                    "name"},
                      TabelaPrivada{"inconsistencia_contabilizacao", "tarvo_fis.inconsistencia_contabilizacao",
                                    "tarvo_fis.inconsistencia_contabilizacao_dados",
                                    "insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, chave, "
                                    "especie, documento, data, descricao_erro) values (1, 1, 'NF-e', $1, "
                                    "localtimestamp(0), 'teste')",
                                    "documento"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(PapelTarvoUser, TheDemoUserHasRightsOnlyAfterSetRole) {
  auto conn = tarvo::test::connectRaw("tarvo_demo");
  PGresult* r = PQexec(conn.get(), "select count(*) from tarvo_fis.empresa");
  EXPECT_NE(PQresultStatus(r), PGRES_TUPLES_OK);
  PQclear(r);
  tarvo::test::execRaw(conn.get(), "SET ROLE TARVO_USER");
  EXPECT_NE(tarvo::test::scalarRaw(conn.get(), "select count(*) from tarvo_fis.empresa"), "0");
}

TEST(PapelTarvoUser, SessionDefaultsComeFromTheDatabase) {
  PgSession db;
  EXPECT_EQ(db.scalar("show search_path"), "compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public");
  EXPECT_EQ(db.scalar("show standard_conforming_strings"), "on");
  EXPECT_EQ(db.scalar("select current_setting('orafce.timezone') = current_setting('TimeZone')"), "t");
}

}
