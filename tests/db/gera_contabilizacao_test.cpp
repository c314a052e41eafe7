// Generation of the journal entries from the demo movement (db/README.md lists the documents).
#include "PgSession.h"

#include <gtest/gtest.h>

using tarvo::test::Param;
using tarvo::test::PgSession;

namespace {

const char* kGera = "CALL tarvo_fis.pkg_contabilizacao$gera_contabilizacao($1, $2, $3, $4, $5)";

class GeraContabilizacao : public ::testing::Test {
protected:
  void SetUp() override { db.exec("BEGIN"); }
  void TearDown() override { db.exec("ROLLBACK"); }

  void gera(const std::string& empresa, const std::string& filial, const std::string& inicio, const std::string& fim,
            const std::string& origem) {
    db.exec(kGera, {Param::number(empresa), Param::number(filial), Param::date(inicio), Param::timestamp(fim),
                    Param::number(origem)});
  }
  std::vector<std::string> chavesInconsistentes() {
    return db.column("select chave::text from tarvo_fis.inconsistencia_contabilizacao order by chave");
  }
  std::vector<std::string> chavesLancadas() {
    return db.column("select distinct chave::text from tarvo_fis.lancamento_contabil order by 1");
  }

  PgSession db;
};

TEST_F(GeraContabilizacao, EveryPostedDocumentIsBalancedAndEveryLineIsPosted) {
  gera("1", "0", "2025-03-01", "2025-03-31 00:00:00", "0");
  EXPECT_EQ(db.scalar("select count(*) from (select chave from tarvo_fis.lancamento_contabil "
                      "group by chave having sum(valor) filter (where natureza = 'D') "
                      "is distinct from sum(valor) filter (where natureza = 'C')) x"),
            "0");
  // each line of a posted document gives one entry per side its rule names
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.movimento m "
                      "join tarvo_fis.regra_contabil r using (codigo_empresa, id_origem, id_operacao) "
                      "where m.chave in (select chave from tarvo_fis.lancamento_contabil) "
                      "and ((r.codigo_conta_debito is not null and not exists (select 1 from "
                      "tarvo_fis.lancamento_contabil l where l.id_movimento = m.id_movimento "
                      "and l.natureza = 'D' and l.codigo_conta_contabil = r.codigo_conta_debito "
                      "and l.valor = m.valor)) or (r.codigo_conta_credito is not null and not exists "
                      "(select 1 from tarvo_fis.lancamento_contabil l where l.id_movimento = "
                      "m.id_movimento and l.natureza = 'C' and l.codigo_conta_contabil = "
                      "r.codigo_conta_credito and l.valor = m.valor)))"),
            "0");
  EXPECT_EQ(chavesLancadas(),
            (std::vector<std::string>{"1001", "1003", "1004", "1009", "2001", "2002", "3001", "3002"}));
}

TEST_F(GeraContabilizacao, EachUnpostableDocumentBecomesOneFindingWithItsReason) {
  gera("1", "0", "2025-03-01", "2025-03-31 00:00:00", "0");
  struct Caso {
    const char* chave;
    const char* especie;
    const char* documento;
    const char* data;
    const char* descricao;
  };
  const std::vector<Caso> casos = {
      {"1002", "NF-e", "000102", "2025-03-15 00:00:00",
       "Documento desbalanceado: débitos de 500,00 e créditos de 450,00."},
      {"1005", "INT", "900001", "2025-03-18 00:00:00",
       "Não existe regra contábil para a origem 9 - Integração Externa e a operação 12 - Integração - título."},
      {"1006", "REQ", "000007", "2025-03-22 00:00:00", "Conta contábil 4.1.01.003 - Material de Consumo está inativa."},
      {"1007", "ENC", "2024", "2025-03-31 00:00:00",
       "Conta contábil de crédito 999 da regra da origem 99 e operação 10 não está cadastrada no plano de contas."},
      {"1008", "LCM", "000001", "2025-03-25 00:00:00",
       "Conta contábil 1.1.01.002 - Banco Conta Movimento está com a estrutura inválida no plano de contas."},
      {"2003", "INT", "910001", "2025-03-12 00:00:00",
       "Não existe regra contábil para a origem 9 - Integração Externa e a operação 12 - Integração - título."},
  };
  auto linhas = db.rows(
      "select chave::text, especie, documento, data::text, descricao_erro, "
      "codigo_empresa::text from tarvo_fis.inconsistencia_contabilizacao order by chave");
  ASSERT_EQ(linhas.size(), casos.size());
  for (size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].chave);
    EXPECT_EQ(linhas[i], (tarvo::test::Row{casos[i].chave, casos[i].especie, casos[i].documento, casos[i].data,
                                           casos[i].descricao, "1"}));
  }
}

TEST_F(GeraContabilizacao, ClosedFiscalYearBlocksItsDocumentsButACancelledClosingDoesNot) {
  gera("1", "1", "2023-01-01", "2024-12-31 00:00:00", "1");
  EXPECT_EQ(chavesInconsistentes(), std::vector<std::string>{"1010"});
  EXPECT_EQ(db.scalar("select descricao_erro from tarvo_fis.inconsistencia_contabilizacao"),
            "Exercício 2023 encerrado: o documento de 20/11/2023 não pode ser contabilizado.");
  EXPECT_EQ(chavesLancadas(), std::vector<std::string>{"1011"});
}

TEST_F(GeraContabilizacao, RegeneratingASelectionReplacesEntriesAndFindings) {
  gera("1", "0", "2025-03-01", "2025-03-31 00:00:00", "0");
  const auto lancamentos = db.scalar("select count(*) from tarvo_fis.lancamento_contabil");
  const auto achados = db.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao");
  gera("1", "0", "2025-03-01", "2025-03-31 00:00:00", "0");
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.lancamento_contabil"), lancamentos);
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao"), achados);
  EXPECT_EQ(db.scalar("select count(*) from (select id_movimento, natureza from "
                      "tarvo_fis.lancamento_contabil group by 1, 2 having count(*) > 1) x"),
            "0");
}

TEST_F(GeraContabilizacao, RegeneratingAfterAFixPostsTheDocumentAndDropsItsOldFinding) {
  gera("1", "1", "2025-03-01", "2025-03-31 00:00:00", "0");
  db.exec("update tarvo_fis.conta_contabil set ativa = 1 where codigo_conta_contabil = 125");
  gera("1", "1", "2025-03-01", "2025-03-31 00:00:00", "4");
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao where chave = 1006"), "0");
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.lancamento_contabil where chave = 1006"), "2");
}

TEST_F(GeraContabilizacao, WithDebitAndCreditUnequalNoEntryOfTheDocumentIsWritten) {
  gera("3", "4", "2025-03-01", "2025-03-31 00:00:00", "0");
  EXPECT_EQ(chavesInconsistentes(), std::vector<std::string>{"4002"});
  EXPECT_EQ(chavesLancadas(), std::vector<std::string>{"4001"});
}

TEST_F(GeraContabilizacao, GenerationCommitsNothing) {
  db.exec("ROLLBACK");
  PgSession outro;
  db.exec("BEGIN");
  gera("1", "0", "2025-03-01", "2025-03-31 00:00:00", "0");
  EXPECT_EQ(outro.scalar("select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = 1 "
                         "and data between '2025-03-01' and '2025-03-31'"),
            "0");
}

// Branch key (0 all, 1 head office, else ID_FILIAL + 1) and origin (0 all) select documents.
struct Selecao {
  const char* nome;
  const char* empresa;
  const char* filial;
  const char* origem;
  std::vector<std::string> lancadas;
  std::vector<std::string> inconsistentes;
};

void PrintTo(const Selecao& s, std::ostream* os) { *os << s.nome; }

class SelecaoDaGeracao : public GeraContabilizacao, public ::testing::WithParamInterface<Selecao> {};

TEST_P(SelecaoDaGeracao, PostsAndReportsExactlyTheSelectedDocuments) {
  const auto& s = GetParam();
  gera(s.empresa, s.filial, "2025-03-01", "2025-03-31 00:00:00", s.origem);
  EXPECT_EQ(chavesLancadas(), s.lancadas);
  EXPECT_EQ(chavesInconsistentes(), s.inconsistentes);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, SelecaoDaGeracao,
    ::testing::Values(
        Selecao{"todas_filiais_todas_origens",
                "1",
                "0",
                "0",
                {"1001", "1003", "1004", "1009", "2001", "2002", "3001", "3002"},
                {"1002", "1005", "1006", "1007", "1008", "2003"}},
        Selecao{"matriz", "1", "1", "0", {"1001", "1003", "1004", "1009"}, {"1002", "1005", "1006", "1007", "1008"}},
        Selecao{"filial_1", "1", "2", "0", {"2001", "2002"}, {"2003"}},
        Selecao{"filial_2", "1", "3", "0", {"3001", "3002"}, {}},
        Selecao{"origem_vendas", "1", "0", "1", {"1001", "2001", "3001"}, {"1002"}},
        Selecao{"origem_integracao_na_matriz", "1", "1", "9", {}, {"1005"}},
        Selecao{"origem_custos", "1", "0", "15", {"1009"}, {}},
        Selecao{"coligada_pela_sua_entrada", "3", "4", "0", {"4001"}, {"4002"}},
        Selecao{"todas_empresas_vendas", "0", "0", "1", {"1001", "2001", "3001", "4001"}, {"1002", "5001", "6001"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(GeraContabilizacao, PeriodCountsWholeDaysAndEqualEndsAreValid) {
  gera("1", "1", "2025-03-15", "2025-03-15 00:00:00", "0");
  EXPECT_EQ(chavesInconsistentes(), std::vector<std::string>{"1002"});
  gera("1", "1", "2025-03-10", "2025-03-10 23:59:59", "0");
  EXPECT_EQ(chavesLancadas(), std::vector<std::string>{"1001"});
}

}
