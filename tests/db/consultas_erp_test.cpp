// The library's statements run against the stand-in as the adapter sends them, with binds of
// the types the data layer uses (numbers numeric, dates date, date-times timestamp).
#include "PgSession.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using tarvo::test::Param;
using tarvo::test::PgSession;
using tarvo::test::Row;

namespace {

const char* kEmpresas =
    "SELECT /*6033*/ * FROM(\n"
    "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, to_char(CODIGO_EMPRESA,'00') || '-' || RAZAO_SOCIAL EMPRESA,\n"
    "CGC, INSCRICAO_ESTADUAL FROM TARVO_FIS.EMPRESA\n"
    "WHERE CODIGO_EMPRESA NOT IN (\n"
    "SELECT CODIGO_EMPRESA_FILIAL FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA <> CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)\n"
    "ORDER BY RAZAO_SOCIAL) a1\n"
    "WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)";

const char* kFiliais =
    "SELECT /*6033*/ * FROM (\n"
    "SELECT (F.ID_FILIAL + 1) ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL,\n"
    "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL, 0 ordenar\n"
    "FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E\n"
    "WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)\n"
    "AND (F.CODIGO_EMPRESA_FILIAL = DECODE($1,0,F.CODIGO_EMPRESA,$1))\n"
    "AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)\n"
    "AND COLIGADA = 1\n"
    "UNION ALL\n"
    "SELECT (F.ID_FILIAL + 1) ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL,\n"
    "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL, 1 ordenar\n"
    "FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E\n"
    "WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)\n"
    "AND (F.CODIGO_EMPRESA = DECODE($1,0,F.CODIGO_EMPRESA,$1))\n"
    "AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)\n"
    "AND COLIGADA = 0\n"
    "UNION ALL\n"
    "SELECT (1),(1),(1),(1), '<Matriz>', 1 FROM DUAL\n"
    "UNION ALL\n"
    "SELECT (0),(0),(0),(0), '<Todas>', 1 FROM DUAL\n"
    ") a1 ORDER BY ordenar,RAZAO_SOCIAL";

const char* kOrigens =
    "select /*6033*/ * from(\n"
    "select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,\n"
    "id_origem origem from tarvo_fis.origem where id_origem not in (0,9,15,99)\n"
    "union all\n"
    "select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,\n"
    "id_origem origem from tarvo_fis.origem, tarvo.config_tarvo c where id_origem in (15)\n"
    "AND nvl(c.utiliza_ctb_custo,0) = 1\n"
    "union all\n"
    "select '<Todas>' descricao, 0 origem from dual\n"
    ") a1 order by origem";

const char* kPreselecao =
    "SELECT CODIGO_EMPRESA FROM (\n"
    "SELECT CODIGO_EMPRESA FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA_FILIAL = $1 AND COLIGADA = 0\n"
    "UNION ALL\n"
    "SELECT CODIGO_EMPRESA FROM TARVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = $1\n"
    ") a1 LIMIT 1";

const char* kEncerramento =
    "select distinct id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa\n"
    "from (select c.id_configuracao_exercicio, c.identificador, c.data_inicio, c.data_final, c.situacao, c.codigo_empresa\n"
    "  from tarvo_fis.configuracao_exercicio c, tarvo_fis.encerramento_exercicio e\n"
    " where e.data_cancelamento is null\n"
    "   and e.data_base between $2 and $3\n"
    "   and e.id_configuracao_exercicio = c.id_configuracao_exercicio\n"
    "   and c.codigo_empresa = $1\n"
    "union all\n"
    "select c.id_configuracao_exercicio, c.identificador, c.data_inicio, c.data_final, c.situacao, c.codigo_empresa\n"
    "  from tarvo_fis.configuracao_exercicio c\n"
    " where exists(select 1 from tarvo_fis.encerramento_exercicio e\n"
    "               where e.data_cancelamento is null\n"
    "                 and e.data_base between c.data_inicio and c.data_final\n"
    "                 and e.id_configuracao_exercicio = c.id_configuracao_exercicio)\n"
    "   and $2 <= c.data_final\n"
    "   and $3   >= c.data_inicio\n"
    "   and c.codigo_empresa = $1) tmp";

TEST(ConsultasErp, CompanyListHoldsPermittedCompaniesThatAreNoPlainBranch) {
  PgSession db;
  EXPECT_EQ(db.column("select empresa from (" + std::string(kEmpresas) + ") x order by empresa"),
            (std::vector<std::string>{" 01-Comercial Tarvo Ltda", " 02-Padaria São João ltda",
                                      " 03-Indústria Coligada Norte S.A."}));
}

struct Filiais {
  const char* empresa;
  std::vector<Row> linhas;
};
void PrintTo(const Filiais& f, std::ostream* os) { *os << "empresa " << f.empresa; }
class ListaDeFiliais : public ::testing::TestWithParam<Filiais> {};

TEST_P(ListaDeFiliais, BranchListOfTheCompany) {
  PgSession db;
  EXPECT_EQ(db.rows("select id_filial, razao_social, ordenar from (" + std::string(kFiliais) + ") x",
                    {Param::number(GetParam().empresa)}),
            GetParam().linhas);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ListaDeFiliais,
    ::testing::Values(
        Filiais{"1",
                {{"2", "( 02) Comercial Tarvo Filial Centro", "1"}, {"1", "<Matriz>", "1"}, {"0", "<Todas>", "1"}}},
        Filiais{"3",
                {{"4", "( 04) Indústria Coligada Norte S.A.", "0"}, {"1", "<Matriz>", "1"}, {"0", "<Todas>", "1"}}},
        Filiais{"2", {{"1", "<Matriz>", "1"}, {"0", "<Todas>", "1"}}}));

TEST(ConsultasErp, CostOriginIsOfferedOnlyWithCostAccountingOn) {
  PgSession db;
  db.exec("BEGIN");
  const std::vector<std::string> base{"0", "1", "2", "3", "4"};
  auto comCusto = base;
  comCusto.push_back("15");
  const std::string origens = "select origem from (" + std::string(kOrigens) + ") x";
  EXPECT_EQ(db.column(origens), comCusto);
  db.exec("update tarvo.config_tarvo set utiliza_ctb_custo = null");
  EXPECT_EQ(db.column(origens), base);
  db.exec("update tarvo.config_tarvo set utiliza_ctb_custo = 0");
  EXPECT_EQ(db.column(origens), base);
  db.exec("ROLLBACK");
  EXPECT_EQ(db.scalar("select descricao from (" + std::string(kOrigens) + ") x where origem = 1"), "( 01) Vendas");
}

TEST(ConsultasErp, PreselectionPrefersTheOwnerOfAPlainBranch) {
  PgSession db;
  EXPECT_EQ(db.scalar(kPreselecao, {Param::number("5")}), "1");
  EXPECT_EQ(db.scalar(kPreselecao, {Param::number("2")}), "2");
  EXPECT_EQ(db.scalar(kPreselecao, {Param::number("3")}), "3");
  EXPECT_EQ(db.scalar(kPreselecao, {Param::number("77")}), "<none>");
}

struct Periodo {
  const char* inicio;
  const char* fim;
  std::vector<std::string> bloqueios;
};
void PrintTo(const Periodo& p, std::ostream* os) { *os << p.inicio << " a " << p.fim; }
class VerificaEncerramento : public ::testing::TestWithParam<Periodo> {};

TEST_P(VerificaEncerramento, ClosingQueryFindsTheBlockingFiscalYears) {
  PgSession db;
  EXPECT_EQ(db.column("select identificador from (" + std::string(kEncerramento) + ") x order by 1",
                      {Param::number("1"), Param::date(GetParam().inicio), Param::timestamp(GetParam().fim)}),
            GetParam().bloqueios);
}

INSTANTIATE_TEST_SUITE_P(Demo, VerificaEncerramento,
                         ::testing::Values(Periodo{"2023-06-01", "2023-06-30 00:00:00", {"2023"}},
                                           Periodo{"2023-12-31", "2023-12-31 00:00:00", {"2023"}},
                                           Periodo{"2024-01-01", "2024-12-31 00:00:00", {}},
                                           Periodo{"2025-03-01", "2025-03-31 00:00:00", {}},
                                           Periodo{"2022-12-01", "2023-01-01 00:00:00", {"2023"}}));

TEST(ConsultasErp, ClosingFindingRowIsWrittenAsTheCheckWritesIt) {
  PgSession db;
  db.exec("BEGIN");
  db.exec(
      "insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, "
      "documento, data, descricao_erro, id_integracao_contabil) values ($1, null--v_chave\n, "
      "null--v_especie\n, $2, trunc(sysdate()), $3, null--v_id\n)",
      {Param::number("1"), Param::text("2023"), Param::text("Existe um processamento")});
  EXPECT_EQ(db.rows("select count(i.codigo_empresa)qtde from tarvo_fis.inconsistencia_contabilizacao i"),
            (std::vector<Row>{{"1"}}));
  EXPECT_EQ(db.scalar("select data = trunc(sysdate()) from tarvo_fis.inconsistencia_contabilizacao"), "t");
  db.exec("ROLLBACK");
}

TEST(ConsultasErp, AssociatedCompanyCheck) {
  PgSession db;
  const char* sql =
      " select /*6033*/ 1 from tarvo_fis.filial \n  where codigo_empresa_filial = $1 \n    and coligada = 1 ";
  EXPECT_EQ(db.rows(sql, {Param::number("3")}).size(), 1u);
  EXPECT_TRUE(db.rows(sql, {Param::number("5")}).empty());
}

TEST(ConsultasErp, CompanyNameKeepsLowerCaseAccentedLetters) {
  PgSession db;
  EXPECT_EQ(db.scalar("select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=$1", {Param::number("2")}),
            "Padaria São João ltda");
}

TEST(ConsultasErp, SessionCompanyIsNullUntilSetAndThenHoldsTheCode) {
  PgSession db;
  EXPECT_EQ(db.scalar("select TARVO.PKG_TARVO$Get_Empresa() EMPRESA from dual"), "<null>");
  db.exec("CALL TARVO.PKG_TARVO$SET_EMPRESA($1)", {Param::number("3")});
  EXPECT_EQ(db.scalar("select TARVO.PKG_TARVO$Get_Empresa() EMPRESA from dual"), "3");
  db.exec("CALL TARVO.SET_NLS_PARAMETERS()");
  EXPECT_EQ(db.scalar("select current_setting('tarvo.nls_date_format')"), "DD/MM/YYYY");
}

TEST(ConsultasErp, HandOverRowsAreReadInOrderAndDeleted) {
  PgSession db;
  db.exec(
      "insert into tarvo.tarvo_session (name, c_value, n_value) values "
      "('*BDE*LANGUAGE', '2', 2), ('*BDE*DEFAULT COMPANY', '3', 1), ('OUTRA', 'x', 0)");
  EXPECT_EQ(db.column("select name from tarvo.tarvo_session where name like '*BDE*%' order by n_value"),
            (std::vector<std::string>{"*BDE*DEFAULT COMPANY", "*BDE*LANGUAGE"}));
  db.exec("delete from tarvo.tarvo_session where name like '*BDE*%'");
  EXPECT_EQ(db.column("select name from tarvo.tarvo_session"), std::vector<std::string>{"OUTRA"});
  db.exec("delete from tarvo.tarvo_session");
}

// Oracle's functions as the stand-in answers them, beside the result Oracle's SQL Language
// Reference documents. $1 is the number 5 and $2 the number 0, bound as numeric. "<erro>":
// Oracle raises an error.
struct Compat {
  const char* expressao;
  const char* oracle;
};
void PrintTo(const Compat& c, std::ostream* os) { *os << c.expressao << " (Oracle: " << c.oracle << ")"; }
class FuncoesCompat : public ::testing::TestWithParam<Compat> {};

TEST_P(FuncoesCompat, StandInAnswersAsOracleDocumentsIt) {
  PgSession db;
  db.exec("CALL TARVO.SET_NLS_PARAMETERS()");
  const std::string sql = std::string("select (") + GetParam().expressao + ")::text";
  const std::vector<Param> binds{Param::number("5"), Param::number("0")};
  if (std::string(GetParam().oracle) == "<erro>")
    EXPECT_TRUE(db.failureOf(sql, binds).has_value()) << "the stand-in answered " << db.scalar(sql, binds);
  else
    EXPECT_EQ(db.scalar(sql, binds), GetParam().oracle);
}

INSTANTIATE_TEST_SUITE_P(
    Expressoes, FuncoesCompat,
    ::testing::Values(
        // DECODE: the first matching search gives its result, else the default or null; two
        // nulls are equivalent.
        Compat{"DECODE($1,0,7::numeric,$1)", "5"}, Compat{"DECODE($2,0,7::numeric,$2)", "7"},
        Compat{"decode($1, 5, 'sim', 'não')", "sim"}, Compat{"decode(1, 2, 3, 4) + $2", "4"},
        Compat{"decode(null::numeric, null, 1, 2)", "1"}, Compat{"decode($1, 4, 1)", "<null>"},
        // NVL: expr2 when expr1 is null; a character value of length zero is null.
        Compat{"nvl(null::numeric, $1)", "5"}, Compat{"nvl('', 'x')", "x"}, Compat{"nvl('a', 'x')", "a"},
        // UPPER, LOWER and LIKE convert numbers and dates to text (dates in the NLS format).
        Compat{"upper($1)", "5"}, Compat{"$1 like '%5%'", "true"},
        Compat{"timestamp '2025-03-10 00:00:00' like '10/03/%'", "true"},
        Compat{"lower(timestamp '2025-03-10 00:00:00')", "10/03/2025"},
        Compat{"(select count(*) from tarvo_fis.empresa where codigo_empresa like '%1%' and $1 > $2)", "1"},
        // SUBSTR: position 0 is treated as 1; a negative position counts backward from the end;
        // a substring_length less than 1 gives null; floating-point arguments are converted to
        // integers; a zero-length result (a start past the end) is null.
        Compat{"substr('1.1.01', 1, 3)", "1.1"}, Compat{"substr('1.1.01', 3)", "1.01"},
        Compat{"substr('abc', 0, 2)", "ab"}, Compat{"substr('abc', -2, 1)", "b"}, Compat{"substr('abc', -2)", "bc"},
        Compat{"substr('abc', 1, -1)", "<null>"}, Compat{"substr('abc', 1, 0)", "<null>"},
        Compat{"substr('abc', 4, 1)", "<null>"}, Compat{"substr('abc', 5)", "<null>"},
        Compat{"substr('abc', -5, 2)", "<null>"}, Compat{"substr('abc', 1.9, 1.9)", "a"},
        Compat{"substr('abc', $1 - 4, $1 - 3)", "ab"}, Compat{"substr('abc', $2, $1)", "abc"},
        Compat{"substr(null::text, 1, 2)", "<null>"}, Compat{"substr('abc', 2, null::numeric)", "<null>"},
        Compat{"substr('abc'::varchar, $1 - 3)", "bc"},
        // INSTR: the position of the occurrence-th match, 0 without one; a negative position
        // searches backward from there; each compared substring begins one character beside
        // the previous one (matches may overlap); occurrence must be positive; position 0
        // finds nothing; a null ('') argument gives null.
        Compat{"instr('1.1.01', '.', -2)", "4"}, Compat{"instr('1.1.01', '.', 1, 2)", "4"},
        Compat{"instr('1.1.01', '.', -1, 2)", "2"}, Compat{"instr('abc', '.')", "0"},
        Compat{"instr('abc', 'b', 0)", "0"}, Compat{"instr('abcd', 'cd', -2)", "3"},
        Compat{"instr('aaa', 'aa', 1, 2)", "2"}, Compat{"instr('abc', 'a', -5)", "0"},
        Compat{"instr('a.b', '.', $1 - 3)", "2"}, Compat{"instr('abc', '')", "<null>"},
        Compat{"instr('', 'a')", "<null>"}, Compat{"instr('abc', 'b', 1, 0)", "<erro>"},
        // The root query's cut of a classification (the first levels, else the classification).
        Compat{
            "nvl(substr('1.1.01.001',1,(instr('1.1.01.001','.',-(regexp_count('1.1.01.001', '\\.'))))-1),'1.1.01.001')",
            "1.1.01"},
        Compat{"nvl(substr('4',1,(instr('4','.',-(regexp_count('4', '\\.'))))-1),'4')", "4"},
        Compat{"nvl(substr('.5',1,(instr('.5','.',-(regexp_count('.5', '\\.'))))-1),'.5')", ".5"},
        // TO_CHAR and TO_DATE with the masks of our statements and routines; TRUNC of a date.
        Compat{"to_char($1, '09')", " 05"}, Compat{"to_char(1, '00')", " 01"}, Compat{"to_char(-5, '09')", "-05"},
        Compat{"to_char($1, 'FM9999999999999900')", "05"},
        Compat{"to_char(1234.5, 'FM999,999,999,999,990.00')", "1,234.50"},
        Compat{"to_char(0, 'FM999,999,999,999,990.00')", "0.00"},
        Compat{"to_char(timestamp '2025-03-10 14:05:09', 'DD/MM/YYYY')", "10/03/2025"},
        Compat{"to_char(timestamp '2025-03-10 14:05:09', 'DD/MM/YYYY \"às\" HH24:MI:SS')", "10/03/2025 às 14:05:09"},
        Compat{"to_date('10/03/2025', 'DD/MM/YYYY') = timestamp '2025-03-10 00:00:00'", "true"},
        Compat{"trunc(timestamp '2025-03-10 14:05:09') = timestamp '2025-03-10 00:00:00'", "true"}));

}
