// The Oracle-dialect adapter: every statement form the library sends, and what must stay
// untouched.
#include "DataLayerError.h"
#include "DialectAdapter.h"

#include <gtest/gtest.h>

using tarvo::AdaptedBatch;
using tarvo::AdaptedStatement;
using tarvo::DataLayerError;
using tarvo::DialectAdapter;
using Kind = AdaptedStatement::Kind;

namespace {

struct Expected {
  Kind kind;
  std::string text;
  QStringList names;
};

struct AdapterRow {
  const char* label;
  QString oracle;
  bool block;
  std::vector<Expected> statements;
};

void PrintTo(const AdapterRow& row, std::ostream* os) { *os << row.label; }

const QString kBlanks54(54, u' ');

const std::vector<AdapterRow> kRows = {
    // Session set-up after an own connect.
    {"role without its password",
     "SET ROLE TARVO_USER IDENTIFIED BY ABCDEFGHIJKLMNOPQRSTUVWXYZ123",
     false,
     {{Kind::Statement, "SET ROLE TARVO_USER", {}}}},
    {"role password starting with a digit",
     "SET ROLE TARVO_USER IDENTIFIED BY 9ABC",
     false,
     {{Kind::Statement, "SET ROLE TARVO_USER", {}}}},
    {"two-part routine as a whole piece",
     "BEGIN TARVO.SET_NLS_PARAMETERS; END;",
     true,
     {{Kind::Call, "CALL TARVO.SET_NLS_PARAMETERS()", {}}}},
    {"package routine with a parameter",
     "BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;",
     true,
     {{Kind::Call, "CALL TARVO.PKG_TARVO$SET_EMPRESA($1)", {"EMPRESA"}}}},
    // Server lookups.
    {"company name",
     "select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
     false,
     {{Kind::Statement, "select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=$1", {"EMPRESA"}}}},
    {"package function named bare in a select",
     "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual",
     false,
     {{Kind::Statement, "select TARVO.PKG_TARVO$Get_Empresa() EMPRESA from dual", {}}}},
    {"bare SYSDATE with a mixed-case quoted alias",
     "SELECT SYSDATE \"Data\" FROM DUAL",
     false,
     {{Kind::Statement, "SELECT SYSDATE() \"Data\" FROM DUAL", {}}}},
    {"hand-over rows: literal with asterisks",
     "select * from tarvo.tarvo_session where name like '*BDE*%' order by n_value",
     false,
     {{Kind::Statement, "select * from tarvo.tarvo_session where name like '*BDE*%' ESCAPE '' order by n_value", {}}}},
    {"DELETE without FROM",
     "delete tarvo.tarvo_session where name like '*BDE*%'",
     false,
     {{Kind::Statement, "delete FROM tarvo.tarvo_session where name like '*BDE*%' ESCAPE ''", {}}}},
    // Posting form lists.
    {"company list: derived table closed before WHERE",
     "SELECT /*6033*/ * FROM(\n"
     "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_EMPRESA EMPRESA, CGC, INSCRICAO_ESTADUAL\n"
     "FROM TARVO_FIS.EMPRESA\n"
     "WHERE CODIGO_EMPRESA NOT IN (\n"
     "SELECT CODIGO_EMPRESA_FILIAL FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA <> CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)\n"
     "ORDER BY RAZAO_SOCIAL\n"
     ")\n"
     "WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)",
     false,
     {{Kind::Statement,
       "SELECT /*6033*/ * FROM(\n"
       "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_EMPRESA EMPRESA, CGC, INSCRICAO_ESTADUAL\n"
       "FROM TARVO_FIS.EMPRESA\n"
       "WHERE CODIGO_EMPRESA NOT IN (\n"
       "SELECT CODIGO_EMPRESA_FILIAL FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA <> CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)\n"
       "ORDER BY RAZAO_SOCIAL\n"
       ") tarvo_dt1\n"
       "WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)",
       {}}}},
    {"branch list: one number for four occurrences, literal with parenthesis",
     "SELECT /*6033*/ * FROM (\n"
     "SELECT (F.ID_FILIAL + 1) ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL,\n"
     "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL, 0 ordenar\n"
     "FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)\n"
     "AND (F.CODIGO_EMPRESA_FILIAL = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))\n"
     "AND COLIGADA = 1\n"
     "UNION ALL\n"
     "SELECT (F.ID_FILIAL + 1) ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL,\n"
     "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL, 1 ordenar\n"
     "FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)\n"
     "AND (F.CODIGO_EMPRESA = DECODE(:codigo_empresa,0,F.CODIGO_EMPRESA,:Codigo_Empresa))\n"
     "AND COLIGADA = 0\n"
     "UNION ALL\n"
     "SELECT (1),(1),(1),(1), '<Matriz>', 1 FROM DUAL\n"
     ")\n"
     "ORDER BY ordenar,RAZAO_SOCIAL",
     false,
     {{Kind::Statement,
       "SELECT /*6033*/ * FROM (\n"
       "SELECT (F.ID_FILIAL + 1) ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL,\n"
       "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL, 0 ordenar\n"
       "FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)\n"
       "AND (F.CODIGO_EMPRESA_FILIAL = DECODE($1,0,F.CODIGO_EMPRESA,$1))\n"
       "AND COLIGADA = 1\n"
       "UNION ALL\n"
       "SELECT (F.ID_FILIAL + 1) ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL,\n"
       "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL, 1 ordenar\n"
       "FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)\n"
       "AND (F.CODIGO_EMPRESA = DECODE($1,0,F.CODIGO_EMPRESA,$1))\n"
       "AND COLIGADA = 0\n"
       "UNION ALL\n"
       "SELECT (1),(1),(1),(1), '<Matriz>', 1 FROM DUAL\n"
       ") tarvo_dt1\n"
       "ORDER BY ordenar,RAZAO_SOCIAL",
       {"CODIGO_EMPRESA"}}}},
    {"origin list: derived table closed right before order by",
     "select /*6033*/ * from(\n"
     "select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,\n"
     "id_origem origem\n"
     "from tarvo_fis.origem\n"
     "where id_origem not in (0,9,15,99)\n"
     "union all\n"
     "select '<Todas>' descricao,\n"
     "0 origem\n"
     "from dual\n"
     ")order by origem",
     false,
     {{Kind::Statement,
       "select /*6033*/ * from(\n"
       "select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,\n"
       "id_origem origem\n"
       "from tarvo_fis.origem\n"
       "where id_origem not in (0,9,15,99)\n"
       "union all\n"
       "select '<Todas>' descricao,\n"
       "0 origem\n"
       "from dual\n"
       ") tarvo_dt1 order by origem",
       {}}}},
    {"preselection: ROWNUM = 1 closing the outer level",
     "SELECT CODIGO_EMPRESA FROM (\n"
     "SELECT CODIGO_EMPRESA\n"
     "FROM TARVO_FIS.FILIAL\n"
     "WHERE CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA\n"
     "AND COLIGADA = 0\n"
     "UNION ALL\n"
     "SELECT CODIGO_EMPRESA\n"
     "FROM TARVO_FIS.EMPRESA\n"
     "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
     ") WHERE ROWNUM = 1",
     false,
     {{Kind::Statement,
       "SELECT CODIGO_EMPRESA FROM (\n"
       "SELECT CODIGO_EMPRESA\n"
       "FROM TARVO_FIS.FILIAL\n"
       "WHERE CODIGO_EMPRESA_FILIAL = $1\n"
       "AND COLIGADA = 0\n"
       "UNION ALL\n"
       "SELECT CODIGO_EMPRESA\n"
       "FROM TARVO_FIS.EMPRESA\n"
       "WHERE CODIGO_EMPRESA = $1\n"
       ") tarvo_dt1 LIMIT 1",
       {"CODIGO_EMPRESA"}}}},
    {"associated company lines",
     " select /*6033*/ 1 from tarvo_fis.filial \n  where codigo_empresa_filial = :codigo_empresa \n    and coligada = 1 ",
     false,
     {{Kind::Statement,
       " select /*6033*/ 1 from tarvo_fis.filial \n  where codigo_empresa_filial = $1 \n    and coligada = 1 ",
       {"CODIGO_EMPRESA"}}}},
    // Pre-posting checks.
    {"invalid structure count",
     "select count(t.estrutura_valida)qtde \n  from tarvo_fis.conta_contabil t  \n where t.estrutura_valida = 0   \n"
     "   and t.ativa            = 1   \n   and t.codigo_empresa   = :codigo_empresa   ",
     false,
     {{Kind::Statement,
       "select count(t.estrutura_valida)qtde \n  from tarvo_fis.conta_contabil t  \n where t.estrutura_valida = 0   \n"
       "   and t.ativa            = 1   \n   and t.codigo_empresa   = $1   ",
       {"CODIGO_EMPRESA"}}}},
    {"emptying block, mixed case",
     "Begin \n Delete From tarvo_fis.inconsistencia_contabilizacao; \nEnd; ",
     true,
     {{Kind::Statement, "Delete From tarvo_fis.inconsistencia_contabilizacao", {}}}},
    {"closing query: derived table with its alias, dates twice each",
     "select distinct id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa\n"
     "from (select c.id_configuracao_exercicio, c.identificador, c.data_inicio, c.data_final, c.situacao, c.codigo_empresa\n"
     "from tarvo_fis.configuracao_exercicio c, tarvo_fis.encerramento_exercicio e\n"
     "where e.data_cancelamento is null\n"
     "and e.data_base between :data_inicial and :data_final\n"
     "and e.id_configuracao_exercicio = c.id_configuracao_exercicio\n"
     "and c.codigo_empresa = :codigo_empresa\n"
     "union all\n"
     "select c.id_configuracao_exercicio, c.identificador, c.data_inicio, c.data_final, c.situacao, c.codigo_empresa\n"
     "from tarvo_fis.configuracao_exercicio c\n"
     "where exists(select 1 from tarvo_fis.encerramento_exercicio e where e.data_cancelamento is null\n"
     "and e.data_base between c.data_inicio and c.data_final and e.id_configuracao_exercicio = c.id_configuracao_exercicio)\n"
     "and :data_inicial <= c.data_final\n"
     "and :data_final   >= c.data_inicio\n"
     "and c.codigo_empresa = :codigo_empresa) tmp",
     false,
     {{Kind::Statement,
       "select distinct id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa\n"
       "from (select c.id_configuracao_exercicio, c.identificador, c.data_inicio, c.data_final, c.situacao, c.codigo_empresa\n"
       "from tarvo_fis.configuracao_exercicio c, tarvo_fis.encerramento_exercicio e\n"
       "where e.data_cancelamento is null\n"
       "and e.data_base between $1 and $2\n"
       "and e.id_configuracao_exercicio = c.id_configuracao_exercicio\n"
       "and c.codigo_empresa = $3\n"
       "union all\n"
       "select c.id_configuracao_exercicio, c.identificador, c.data_inicio, c.data_final, c.situacao, c.codigo_empresa\n"
       "from tarvo_fis.configuracao_exercicio c\n"
       "where exists(select 1 from tarvo_fis.encerramento_exercicio e where e.data_cancelamento is null\n"
       "and e.data_base between c.data_inicio and c.data_final and e.id_configuracao_exercicio = c.id_configuracao_exercicio)\n"
       "and $1 <= c.data_final\n"
       "and $2   >= c.data_inicio\n"
       "and c.codigo_empresa = $3) tmp",
       {"DATA_INICIAL", "DATA_FINAL", "CODIGO_EMPRESA"}}}},
    {"closing insert: line comments end at their line break",
     "BEGIN \n"
     "insert into tarvo_fis.inconsistencia_contabilizacao\n"
     "(codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil)\n"
     "values (:P_CODIGO_EMPRESA\n"
     ",null--v_chave\n"
     ",null--v_especie\n"
     ",:P_DOCUMENTO\n"
     ",trunc(sysdate)\n"
     ",:P_DESCRICAO_ERRO\n"
     ",null--v_id_integracao_contabil\n"
     ");\n"
     "END; ",
     true,
     {{Kind::Statement,
       "insert into tarvo_fis.inconsistencia_contabilizacao\n"
       "(codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil)\n"
       "values ($1\n"
       ",null--v_chave\n"
       ",null--v_especie\n"
       ",$2\n"
       ",trunc(sysdate())\n"
       ",$3\n"
       ",null--v_id_integracao_contabil\n"
       ")",
       {"P_CODIGO_EMPRESA", "P_DOCUMENTO", "P_DESCRICAO_ERRO"}}}},
    // Posting run and simulation.
    {"generation block with its own commit",
     "BEGIN \n tarvo_fis.pkg_contabilizacao.gera_contabilizacao(:codigo_empresa, :id_filial, :data_inicial, :data_final, :id_origem); \n commit; \nEND; ",
     true,
     {{Kind::Call,
       "CALL tarvo_fis.pkg_contabilizacao$gera_contabilizacao($1, $2, $3, $4, $5)",
       {"CODIGO_EMPRESA", "ID_FILIAL", "DATA_INICIAL", "DATA_FINAL", "ID_ORIGEM"}},
      {Kind::Commit, "COMMIT", {}}}},
    {"emptying block, upper case",
     "BEGIN \n DELETE FROM tarvo_fis.inconsistencia_contabilizacao; \nEND; ",
     true,
     {{Kind::Statement, "DELETE FROM tarvo_fis.inconsistencia_contabilizacao", {}}}},
    // Structure validation: the call spans two lines.
    {"re-validation call over two lines, then Commit",
     "Begin \n  tarvo_fis.pkg_conta_contabil.AtualizaEstruturaValida(:p_codigo_empresa\n" + kBlanks54 +
         ",:p_classificacao_raiz);\n  Commit; \nEnd; ",
     true,
     {{Kind::Call,
       "CALL tarvo_fis.pkg_conta_contabil$AtualizaEstruturaValida($1\n" + kBlanks54.toStdString() + ",$2)",
       {"P_CODIGO_EMPRESA", "P_CLASSIFICACAO_RAIZ"}},
      {Kind::Commit, "COMMIT", {}}}},
    {"backslash literal and window function",
     "select classificacao, count(classificacao)over(partition by nvl(substr(classificacao,1,"
     "(instr(classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),classificacao)) qtde\n"
     "from tarvo_fis.conta_contabil t where t.codigo_empresa = :codigo_empresa",
     false,
     {{Kind::Statement,
       "select classificacao, count(classificacao)over(partition by nvl(substr(classificacao,1,"
       "(instr(classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),classificacao)) qtde\n"
       "from tarvo_fis.conta_contabil t where t.codigo_empresa = $1",
       {"CODIGO_EMPRESA"}}}},
    // Inconsistency viewer.
    {"viewer: i.* stays",
     "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom tarvo_fis.inconsistencia_contabilizacao i\norder by i.data,\ni.especie",
     false,
     {{Kind::Statement,
       "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom tarvo_fis.inconsistencia_contabilizacao i\norder by i.data,\ni.especie",
       {}}}},
    // Error dialog.
    {"message lookup with a numbered parameter",
     "select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual",
     false,
     {{Kind::Statement, "select tarvo.pkg_erro$mensagem_erro($1) mensagem from dual", {"1"}}}},
    {"one-line block with a bare package procedure",
     "BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
     true,
     {{Kind::Call, "CALL TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL$grava_inconsistencia()", {}}}},
    {"one-line block: procedure then DELETE without FROM",
     "BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
     true,
     {{Kind::Call, "CALL TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL$zera_inconsistencia()", {}},
      {Kind::Statement, "DELETE FROM TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO", {}}}},
    // Search dialogs.
    {"search wrapper: alias before the marker comments, capital quoted names lowered",
     "SELECT * FROM (\nselect codigo_empresa, razao_social from tarvo_fis.empresa\n)\n/* Clausula WHERE */\n"
     "WHERE Upper(\"RAZAO_SOCIAL\") LIKE '%A:B''C%'\n/* Clausula ORDER BY */\nORDER BY \"RAZAO_SOCIAL\" ASC /* ORDER ASC */",
     false,
     {{Kind::Statement,
       "SELECT * FROM (\nselect codigo_empresa, razao_social from tarvo_fis.empresa\n) tarvo_dt1\n/* Clausula WHERE */\n"
       "WHERE Upper(\"razao_social\") LIKE '%A:B''C%' ESCAPE ''\n/* Clausula ORDER BY */\nORDER BY \"razao_social\" ASC /* ORDER ASC */",
       {}}}},
    {"multi-selection wrapper keeps its alias T and T.*",
     "SELECT T.*  FROM (\nselect 0 SEL, codigo_empresa from tarvo_fis.empresa\n) T\n/* Clausula WHERE */\nWHERE 1=1\n/* Clausula ORDER BY */\n AND ATIVO = 1 ",
     false,
     {{Kind::Statement,
       "SELECT T.*  FROM (\nselect 0 SEL, codigo_empresa from tarvo_fis.empresa\n) T\n/* Clausula WHERE */\nWHERE 1=1\n/* Clausula ORDER BY */\n AND ATIVO = 1 ",
       {}}}},
    // What must stay as it is.
    {"literals, comments, casts and quoted names untouched",
     "select 'it''s :not_a_bind -- nor a comment; BEGIN' txt, x::numeric, \"MixedCase\", e.data_base\n"
     "from t -- :x in a comment ; sysdate\nwhere a = :a /* :b DELETE t */ and c.data_inicio = :A",
     false,
     {{Kind::Statement,
       "select 'it''s :not_a_bind -- nor a comment; BEGIN' txt, x::numeric, \"MixedCase\", e.data_base\n"
       "from t -- :x in a comment ; sysdate\nwhere a = $1 /* :b DELETE t */ and c.data_inicio = $1",
       {"A"}}}},
    {"one number per name in any case",
     "select :Nome, :NOME, :nome, :outro, :1 from dual",
     false,
     {{Kind::Statement, "select $1, $1, $1, $2, $3 from dual", {"NOME", "OUTRO", "1"}}}},
    {"block split only at top-level semicolons",
     "BEGIN\n  insert into t values (';', ')', fn(1; 2));\n  update t set a = 'x;y';\nEND;",
     true,
     {{Kind::Statement, "insert into t values (';', ')', fn(1; 2))", {}},
      {Kind::Statement, "update t set a = 'x;y'", {}}}},
    {"a NULL piece does nothing", "BEGIN NULL; END;", true, {}},
    {"ROWNUM with ORDER BY on its level stays",
     "select a from t where rownum = 1 order by a",
     false,
     {{Kind::Statement, "select a from t where rownum = 1 order by a", {}}}},
    {"ROWNUM after a set operator stays",
     "select a from t union all select b from u where rownum = 1",
     false,
     {{Kind::Statement, "select a from t union all select b from u where rownum = 1", {}}}},
    {"ROWNUM in a sub-select",
     "select * from t where a in (select b from u where rownum = 1)",
     false,
     {{Kind::Statement, "select * from t where a in (select b from u LIMIT 1)", {}}}},
    {"SYSDATE only when bare",
     "select t.sysdate, sysdate_x, SysDate(), sysdate from t",
     false,
     {{Kind::Statement, "select t.sysdate, sysdate_x, SysDate(), sysdate() from t", {}}}},
    {"capital quoted names lowered, others kept",
     "select \"NOME\", \"CODIGO_1\", \"Data\", \"x\" from t",
     false,
     {{Kind::Statement, "select \"nome\", \"codigo_1\", \"Data\", \"x\" from t", {}}}},
    {"DELETE FROM stays", "DELETE FROM t WHERE a = 1", false, {{Kind::Statement, "DELETE FROM t WHERE a = 1", {}}}},
    {"derived table with alias stays",
     "select * from (select 1 a from dual) x where a = 1",
     false,
     {{Kind::Statement, "select * from (select 1 a from dual) x where a = 1", {}}}},
    {"parenthesised expression after FROM is no derived table",
     "select extract(year from (sysdate)) from dual",
     false,
     {{Kind::Statement, "select extract(year from (sysdate())) from dual", {}}}},
    {"two-part name outside a piece stays a column",
     "select e.razao_social, e.cgc from tarvo_fis.empresa e",
     false,
     {{Kind::Statement, "select e.razao_social, e.cgc from tarvo_fis.empresa e", {}}}},
    {"comment before a block",
     "-- setup\nBEGIN tarvo.proc_x(1, 'a;b'); END;",
     true,
     {{Kind::Call, "CALL tarvo.proc_x(1, 'a;b')", {}}}},
    {"rollback piece",
     "BEGIN delete t; rollback; END;",
     true,
     {{Kind::Statement, "delete FROM t", {}}, {Kind::Rollback, "ROLLBACK", {}}}},
    {"a comment between WHERE and ROWNUM stays",
     "select a from t where /* first */ rownum = 1",
     false,
     {{Kind::Statement, "select a from t LIMIT /* first */ 1", {}}}},
    {"a line comment between WHERE and ROWNUM keeps its line",
     "select a from t where -- first\nrownum /* eq */ = 1",
     false,
     {{Kind::Statement, "select a from t LIMIT -- first\n /* eq */ 1", {}}}},
    {"q-quoted literal: a bind inside is text",
     "select q'[it's :x]' a, :y from dual",
     false,
     {{Kind::Statement, "select 'it''s :x' a, $1 from dual", {"Y"}}}},
    {"national q-quoted literal with braces",
     "select nQ'{a}b:c}' from dual where x = :d",
     false,
     {{Kind::Statement, "select N'a}b:c' from dual where x = $1", {"D"}}}},
    {"q-quote with a plain delimiter and a semicolon in a block",
     "BEGIN insert into t values (q'#a;b#'); insert into t values (:v); END;",
     true,
     {{Kind::Statement, "insert into t values ('a;b')", {}}, {Kind::Statement, "insert into t values ($1)", {"V"}}}},
    {"a bind right after a keyword stays apart",
     "SELECT:a FROM dual WHERE x IN(:b)",
     false,
     {{Kind::Statement, "SELECT $1 FROM dual WHERE x IN($2)", {"A", "B"}}}},
    // LIKE: a backslash is an ordinary character, as on Oracle.
    {"LIKE gets an empty ESCAPE before the next condition",
     "select a from t where a like 'x\\' and b = 1",
     false,
     {{Kind::Statement, "select a from t where a like 'x\\' ESCAPE '' and b = 1", {}}}},
    {"NOT LIKE over a concatenated bind, before ORDER BY",
     "select a from t where upper(a) not like '%' || :v || '%' order by a",
     false,
     {{Kind::Statement, "select a from t where upper(a) not like '%' || $1 || '%' ESCAPE '' order by a", {"V"}}}},
    {"a LIKE that names its escape stays",
     "select a from t where a like 'x!%' escape '!'",
     false,
     {{Kind::Statement, "select a from t where a like 'x!%' escape '!'", {}}}},
    {"LIKE over a call, a line comment after it, a second LIKE in a sub-select",
     "select a from t where a LIKE Upper('%x%') -- c\nand b in (select c from u where c like :p)",
     false,
     {{Kind::Statement,
       "select a from t where a LIKE Upper('%x%') ESCAPE '' -- c\nand b in (select c from u where c like $1 ESCAPE '')",
       {"P"}}}},
    {"LIKE over CASE ... END",
     "select a from t where a like case when b = 1 then 'x%' else 'y%' end and c = 2",
     false,
     {{Kind::Statement,
       "select a from t where a like case when b = 1 then 'x%' else 'y%' end ESCAPE '' and c = 2",
       {}}}},
    {"multi-selection search: the active-flag line after the ORDER BY marker",
     "SELECT T.*  FROM (\nselect 0 SEL, nome, ativo from t\n) T \n/* Clausula WHERE */\n"
     "WHERE Upper(\"NOME\") LIKE '%C\\%' \n/* Clausula ORDER BY */\n AND ATIVO = 1 ",
     false,
     {{Kind::Statement,
       "SELECT T.*  FROM (\nselect 0 SEL, nome, ativo from t\n) T \n/* Clausula WHERE */\n"
       "WHERE Upper(\"nome\") LIKE '%C\\%' ESCAPE '' \n/* Clausula ORDER BY */\n AND ATIVO = 1 ",
       {}}}},
    {"a bind after an operator gets no blank",
     "select 1+:a, x||:b, f(:c) from dual",
     false,
     {{Kind::Statement, "select 1+$1, x||$2, f($3) from dual", {"A", "B", "C"}}}},
};

class AdapterTable : public testing::TestWithParam<AdapterRow> {};

TEST_P(AdapterTable, RewritesForPostgreSQL) {
  const AdapterRow& row = GetParam();
  const AdaptedBatch batch = DialectAdapter().adapt(row.oracle);
  EXPECT_EQ(batch.isBlock, row.block);
  ASSERT_EQ(batch.statements.size(), row.statements.size());
  for (size_t i = 0; i < row.statements.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(batch.statements[i].kind, row.statements[i].kind);
    EXPECT_EQ(batch.statements[i].text.toStdString(), row.statements[i].text);
    EXPECT_EQ(batch.statements[i].paramNames, row.statements[i].names);
  }
}

std::string rowName(const testing::TestParamInfo<AdapterRow>& info) {
  std::string n = std::to_string(info.index) + "_";
  for (const char* c = info.param.label; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(LibraryStatements, AdapterTable, testing::ValuesIn(kRows), rowName);

struct MaskRow {
  QString oracle;
  QString logged;
};

void PrintTo(const MaskRow& row, std::ostream* os) { *os << row.logged.toStdString(); }

class MaskTable : public testing::TestWithParam<MaskRow> {};

TEST_P(MaskTable, HidesPasswords) {
  EXPECT_EQ(DialectAdapter::maskSecrets(GetParam().oracle).toStdString(), GetParam().logged.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Secrets, MaskTable,
    testing::Values(MaskRow{"SET ROLE TARVO_USER IDENTIFIED BY ABCDEFGHIJKLMNOPQRSTUVWXYZ123",
                            "SET ROLE TARVO_USER IDENTIFIED BY ********"},
                    MaskRow{"set role tarvo_user identified  by 9XYZ;", "set role tarvo_user identified  by ********"},
                    MaskRow{"select 'IDENTIFIED BY secret' from dual", "select 'IDENTIFIED BY secret' from dual"},
                    MaskRow{"SET ROLE TARVO_USER IDENTIFIED BY ", "SET ROLE TARVO_USER IDENTIFIED BY ********"},
                    // Whatever the password holds, all of it is hidden.
                    MaskRow{"SET ROLE R IDENTIFIED BY two words", "SET ROLE R IDENTIFIED BY ********"},
                    MaskRow{"SET ROLE R IDENTIFIED BY ;starts with a semicolon", "SET ROLE R IDENTIFIED BY ********"},
                    MaskRow{"SET ROLE R IDENTIFIED BY it's \"quoted\"", "SET ROLE R IDENTIFIED BY ********"},
                    MaskRow{"SET ROLE R IDENTIFIED BY --dashes\nnext line", "SET ROLE R IDENTIFIED BY ********"},
                    MaskRow{"SET ROLE R IDENTIFIED /* c */ BY\n\tpass /* x */ word",
                            "SET ROLE R IDENTIFIED /* c */ BY ********"}));

TEST(OracleDialect, SendsTheTextUnchanged) {
  const QString text = "BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;";
  const AdaptedBatch batch = DialectAdapter(DialectAdapter::Dialect::Oracle).adapt(text);
  ASSERT_EQ(batch.statements.size(), 1u);
  EXPECT_FALSE(batch.isBlock);
  EXPECT_EQ(batch.statements[0].text, text);
  EXPECT_EQ(batch.statements[0].paramNames, QStringList{"EMPRESA"});
}

}

// A text that ends inside a literal, a quoted name or a comment is refused for the stand-in:
// rewriting it would put our words inside the open part. Oracle gets it as it is. A closing
// quote doubled at the end stands for a quote, so the literal is still open.
TEST(MalformedText, IsRefusedForPostgreSQLAndSentUnchangedToOracle) {
  const char* const malformed[] = {
      "select 1 from t where a like 'x",
      "select 1 from t where a like 'x''",
      "select \"NOME from t",
      "select 1 from t /* like",
      "select q'[abc' from dual",
      "BEGIN P.X(:a); END; 'x",
      "SET ROLE R IDENTIFIED 'x BY secret",
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    EXPECT_THROW(DialectAdapter().adapt(QString::fromUtf8(text)), DataLayerError);
    const AdaptedBatch oracle = DialectAdapter(DialectAdapter::Dialect::Oracle).adapt(QString::fromUtf8(text));
    ASSERT_EQ(oracle.statements.size(), 1u);
    EXPECT_EQ(oracle.statements[0].text.toStdString(), text);
  }
  // Closed just at the end: adapted as usual.
  for (const char* text : {"select 1 from t where a like 'x'", "select 1 from t where a like 'x'''",
                           "select \"A\" from t", "select 1 from t /* c */", "select q'[a']' from dual",
                           "SET ROLE R IDENTIFIED BY 'a password may hold anything"})
    EXPECT_NO_THROW(DialectAdapter().adapt(QString::fromUtf8(text))) << text;
}
