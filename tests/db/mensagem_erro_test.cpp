// tarvo.pkg_erro.mensagem_erro: from a failure's text to the user's message.
#include "PgSession.h"

#include <gtest/gtest.h>

using tarvo::test::Param;
using tarvo::test::PgSession;

namespace {

const char* kLookup = "select tarvo.pkg_erro$mensagem_erro($1) mensagem from dual";

const std::string kGenerica =
    "Ocorreu um erro inesperado.\nUse \"Copiar informações técnicas\" e envie as informações ao suporte.";
const std::string kConexao = "A conexão com o banco de dados foi perdida.\nFeche o sistema e entre novamente.";

struct Caso {
  const char* nome;
  std::string erro;
  std::string mensagem;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class MensagemErro : public ::testing::TestWithParam<Caso> {};

TEST_P(MensagemErro, MapsTheFailureTextToTheUsersMessage) {
  PgSession db;
  EXPECT_EQ(db.scalar(kLookup, {Param::text(GetParam().erro)}), GetParam().mensagem);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MensagemErro,
    ::testing::Values(
        Caso{"ctb_online", "Falha: CTB_ONLINE: o documento de chave 1005 não foi contabilizado\nSQLSTATE: P0001",
             "A contabilização on-line encontrou inconsistências.\nConsulte as inconsistências da "
             "contabilização e corrija-as antes de continuar."},
        Caso{"conexao_perdida",
             "server closed the connection unexpectedly\nA conexão com o servidor foi perdida.\nSQLSTATE: 08006",
             kConexao},
        Caso{"conexao_oracle", "ORA-03113: end-of-file on communication channel", kConexao},
        Caso{"constraint_classificacao",
             "duplicate key value violates unique constraint \"uk_conta_contabil_classificacao\"\n"
             "DETAIL: Key (codigo_empresa, classificacao)=(1, 1.1) already exists.\nSQLSTATE: 23505",
             "Já existe uma conta contábil com esta classificação nesta empresa."},
        Caso{"constraint_pk_empresa", "duplicate key value violates unique constraint \"pk_empresa\"\nSQLSTATE: 23505",
             "Já existe uma empresa cadastrada com este código."},
        Caso{"outra_constraint_unica",
             "duplicate key value violates unique constraint \"pk_empresas_permitidas\"\nSQLSTATE: 23505",
             "Registro já cadastrado: os dados informados duplicam um registro existente."},
        Caso{"ora_00001", "ORA-00001: unique constraint (TARVO.PK_X) violated",
             "Registro já cadastrado: os dados informados duplicam um registro existente."},
        Caso{"exclusao_referenciada",
             "update or delete on table \"empresa\" violates foreign key constraint \"fk_x\" on table \"y\"\n"
             "DETAIL: Key is still referenced.\nSQLSTATE: 23503",
             "O registro não pode ser excluído nem alterado,\npois existem outros registros que dependem dele."},
        Caso{"empresa_com_filiais_excluida",
             "update or delete on table \"empresa\" violates foreign key constraint \"fk_filial_empresa\" "
             "on table \"filial\"\nDETAIL: Key (codigo_empresa)=(1) is still referenced from table "
             "\"filial\".\nSQLSTATE: 23503",
             "O registro não pode ser excluído nem alterado,\npois existem outros registros que dependem dele."},
        Caso{"filial_de_empresa_inexistente",
             "insert or update on table \"filial\" violates foreign key constraint \"fk_filial_empresa\"\n"
             "SQLSTATE: 23503",
             "A empresa informada para a filial não está cadastrada."},
        Caso{"referencia_inexistente",
             "insert or update on table \"y\" violates foreign key constraint \"fk_x\"\nSQLSTATE: 23503",
             "O registro relacionado informado não está cadastrado."},
        Caso{"obrigatorio", "null value in column \"x\" violates not-null constraint\nSQLSTATE: 23502",
             "Campo obrigatório não informado."},
        Caso{"permissao", "permission denied for table empresa\nSQLSTATE: 42501",
             "Permissão negada: o usuário não tem acesso a esta operação.\nVerifique as permissões com o "
             "administrador do sistema."},
        Caso{"bloqueio", "could not obtain lock on row\nSQLSTATE: 55P03",
             "O registro está bloqueado por outro usuário. Tente novamente em instantes."},
        Caso{"erro_de_rotina", "Documento de chave 77 não encontrado no movimento.\nSQLSTATE: P0001",
             "Documento de chave 77 não encontrado no movimento."},
        Caso{"erro_de_rotina_oracle", "ORA-20001: Período bloqueado para a filial\nORA-06512: at line 1",
             "Período bloqueado para a filial"},
        Caso{
            "selecao_de_lista_fechada",
            "Nenhuma empresa selecionada: a lista de empresas está fechada ou vazia. Feche a janela e abra-a novamente.",
            "Nenhuma empresa selecionada: a lista de empresas está fechada ou vazia. Feche a janela e abra-a novamente."},
        Caso{"desconhecido", "something odd happened\nSQLSTATE: XX000", kGenerica}, Caso{"vazio", "", kGenerica},
        Caso{"marcador_em_minusculas", "ctb_online\nSQLSTATE: XX000", kGenerica}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(MensagemErroNula, ANullTextGetsTheGenericMessage) {
  PgSession db;
  EXPECT_EQ(db.scalar(kLookup, {Param{"", 25, true}}), kGenerica);
}

TEST(MensagemErroReal, TheServersOwnFailureTextIsMapped) {
  PgSession db;
  auto falha = db.failureOf(
      "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, "
      "classificacao, descricao, nivel) values (999001, 1, '1.1', 'Repetida', 2)");
  ASSERT_TRUE(falha.has_value());
  EXPECT_EQ(db.scalar(kLookup, {Param::text(falha->message + "\nSQLSTATE: " + falha->sqlstate)}),
            "Já existe uma conta contábil com esta classificação nesta empresa.");
}

}
