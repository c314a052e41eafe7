// Chart-of-accounts roots (the validation window's root query) and the structure re-validation.
#include "PgSession.h"

#include <gtest/gtest.h>

using tarvo::test::Param;
using tarvo::test::PgSession;
using tarvo::test::Row;

namespace {

// The validation window's root query, as the adapter sends it.
const char* kRaizes =
    "select tmp.codigo_empresa, tmp.classificacao_raiz, tmp.qtde qtde_por_linha, "
    "sum(tmp.qtde)over() qtde_total from (select t.codigo_conta_contabil, t.codigo_empresa, "
    "regexp_count(t.classificacao, '\\.')+1 nivel, "
    "case when (regexp_count(t.classificacao, '\\.')+1) >2 then "
    "nvl(substr(t.classificacao,1,(instr(t.classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),t.classificacao) "
    "else t.classificacao end classificacao_raiz, "
    "case when (regexp_count(t.classificacao, '\\.')+1) >2 then "
    "count(classificacao)over(partition by nvl(substr(classificacao,1,(instr(classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),classificacao)) "
    "else count(classificacao)over(partition by classificacao) end qtde "
    "from tarvo_fis.conta_contabil t where t.estrutura_valida = 0 and t.ativa = 1 "
    "and t.codigo_empresa = $1) tmp "
    "group by tmp.codigo_empresa, tmp.classificacao_raiz, tmp.qtde "
    "order by tmp.classificacao_raiz desc";

const char* kRaizDe =
    "select case when (regexp_count(c, '\\.')+1) >2 then "
    "nvl(substr(c,1,(instr(c,'.',-(REGEXP_COUNT(c, '\\.'))))-1),c) else c end from (select $1::text c) t";

struct Raiz {
  const char* classificacao;
  const char* raiz;
};

class RaizDaClassificacao : public ::testing::TestWithParam<Raiz> {};

TEST_P(RaizDaClassificacao, RootExpressionCutsAsOracleDoes) {
  PgSession db;
  EXPECT_EQ(db.scalar(kRaizDe, {Param::text(GetParam().classificacao)}), GetParam().raiz);
}

INSTANTIATE_TEST_SUITE_P(Expressoes, RaizDaClassificacao,
                         ::testing::Values(Raiz{"1.1.01.001", "1.1.01"}, Raiz{"1.1.1.1", "1.1"}, Raiz{"1.1.01", "1.1"},
                                           Raiz{"1.2.01", "1.2"}, Raiz{"2.1", "2.1"}, Raiz{"3", "3"},
                                           Raiz{"1.1.001.0001", "1.1.001"}));

class EstruturaPlanoContas : public ::testing::Test {
protected:
  void SetUp() override { db.exec("BEGIN"); }
  void TearDown() override { db.exec("ROLLBACK"); }
  void atualiza(const std::string& empresa, const std::string& raiz) {
    db.exec("CALL tarvo_fis.pkg_conta_contabil$atualizaestruturavalida($1, $2)",
            {Param::number(empresa), Param::text(raiz)});
  }
  std::string valida(const std::string& conta) {
    return db.scalar(
        "select estrutura_valida::text from tarvo_fis.conta_contabil "
        "where codigo_conta_contabil = " +
        conta);
  }
  PgSession db;
};

TEST_F(EstruturaPlanoContas, RootQueryGroupsTheInvalidActiveAccountsByRootDescending) {
  EXPECT_EQ(db.rows(kRaizes, {Param::number("2")}), (std::vector<Row>{{"2", "4", "1", "7"},
                                                                      {"2", "3.1.01", "1", "7"},
                                                                      {"2", "2.1", "1", "7"},
                                                                      {"2", "1.2.01", "1", "7"},
                                                                      {"2", "1.2", "1", "7"},
                                                                      {"2", "1.1.01", "1", "7"},
                                                                      {"2", "1.1", "1", "7"}}));
  EXPECT_EQ(db.rows(kRaizes, {Param::number("1")}),
            (std::vector<Row>{{"1", "2.1", "1", "2"}, {"1", "1.1.01", "1", "2"}}));
}

TEST_F(EstruturaPlanoContas, AccountsSharingARootAreCountedTogether) {
  db.exec("update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil in (104, 107)");
  EXPECT_EQ(db.rows(kRaizes, {Param::number("1")}),
            (std::vector<Row>{{"1", "2.1", "1", "4"}, {"1", "1.1.02", "1", "4"}, {"1", "1.1.01", "2", "4"}}));
}

TEST_F(EstruturaPlanoContas, SoundAccountsBecomeValidAndNothingIsRecorded) {
  atualiza("1", "1.1.01");
  atualiza("1", "2.1");
  EXPECT_EQ(valida("105"), "1");
  EXPECT_EQ(valida("111"), "1");
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao"), "0");
  EXPECT_TRUE(db.rows(kRaizes, {Param::number("1")}).empty());
}

TEST_F(EstruturaPlanoContas, WhatStaysInvalidIsRecordedOncePerAccountWithItsReason) {
  for (const char* raiz : {"4", "3.1.01", "2.1", "1.2.01", "1.2", "1.1.01", "1.1"}) atualiza("2", raiz);
  EXPECT_EQ(
      db.rows("select chave::text, especie, documento, descricao_erro "
              "from tarvo_fis.inconsistencia_contabilizacao order by chave"),
      (std::vector<Row>{
          {"205", "PLANO DE CONTAS", "1.1.1.1",
           "Conta 1.1.1.1 - Caixa da Loja: conta superior 1.1.1 não cadastrada no plano de contas."},
          {"213", "PLANO DE CONTAS", "3.1.01.001",
           "Conta 3.1.01.001 - Venda de Pães: nível 3 informado não corresponde à classificação 3.1.01.001, que tem 4 nível(is)."},
          {"215", "PLANO DE CONTAS", "1.2.01", "Conta 1.2.01 - IMOBILIZADO: conta superior 1.2 está inativa."},
          {"218", "PLANO DE CONTAS", "4",
           "Conta 4 - DESPESAS: nível 2 informado não corresponde à classificação 4, que tem 1 nível(is)."}}));
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao where data = trunc(sysdate())"),
            "4");
  for (const char* conta : {"204", "207", "216"}) EXPECT_EQ(valida(conta), "1") << conta;
  for (const char* conta : {"205", "213", "215", "218"}) EXPECT_EQ(valida(conta), "0") << conta;
}

TEST_F(EstruturaPlanoContas, OnlyAccountsUnderTheRootAreTouched) {
  atualiza("2", "1.1.01");
  EXPECT_EQ(valida("204"), "1");
  EXPECT_EQ(valida("207"), "0");
  EXPECT_EQ(valida("205"), "0");  // 1.1.1.1 is under 1.1, not under 1.1.01
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao"), "0");
}

TEST_F(EstruturaPlanoContas, AnAccountThatBreaksIsMarkedInvalid) {
  db.exec("update tarvo_fis.conta_contabil set ativa = 0 where codigo_conta_contabil = 103");
  atualiza("1", "1.1");
  EXPECT_EQ(valida("104"), "0");
  EXPECT_EQ(valida("105"), "0");
  EXPECT_EQ(db.column("select chave::text from tarvo_fis.inconsistencia_contabilizacao order by chave"),
            (std::vector<std::string>{"104", "105"}));
}

TEST_F(EstruturaPlanoContas, AFixedParentLetsTheChildValidate) {
  db.exec(
      "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, classificacao, "
      "descricao, nivel, estrutura_valida, ativa) values (299, 2, '1.1.1', 'CAIXAS', 3, 1, 1)");
  atualiza("2", "1.1");
  EXPECT_EQ(valida("205"), "1");
}

}
