#include "ChartStructureRevalidation.h"

#include "DatabaseError.h"
#include "Query.h"

namespace tarvo {

QStringList ChartStructureRevalidation::rootQuery() {
  // One row per root classification of the company's invalid active accounts, with the
  // number of accounts behind each root and the total of those numbers.
  return {
      QStringLiteral("select tmp.codigo_empresa,"),
      QStringLiteral("       tmp.classificacao_raiz,"),
      QStringLiteral("       tmp.qtde qtde_por_linha,"),
      QStringLiteral("       sum(tmp.qtde)over() qtde_total"),
      QStringLiteral("  from (select t.codigo_conta_contabil,"),
      QStringLiteral("               t.codigo_empresa,"),
      QStringLiteral("               regexp_count(t.classificacao, '\\.')+1 nivel,"),
      QStringLiteral("               case when (regexp_count(t.classificacao, '\\.')+1) >2 then"),
      QStringLiteral("                 nvl(substr(t.classificacao,1,(instr(t.classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),t.classificacao)"),
      QStringLiteral("               else"),
      QStringLiteral("                 t.classificacao"),
      QStringLiteral("               end classificacao_raiz,"),
      QStringLiteral("               case when (regexp_count(t.classificacao, '\\.')+1) >2 then"),
      QStringLiteral("                 count(classificacao)over(partition by nvl(substr(classificacao,1,(instr(classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),classificacao))"),
      QStringLiteral("               else"),
      QStringLiteral("                 count(classificacao)over(partition by classificacao)"),
      QStringLiteral("               end qtde"),
      QStringLiteral("          from tarvo_fis.conta_contabil t"),
      QStringLiteral("         where t.estrutura_valida = 0"),
      QStringLiteral("           and t.ativa = 1"),
      QStringLiteral("           and t.codigo_empresa = :codigo_empresa) tmp"),
      QStringLiteral(" group by tmp.codigo_empresa, tmp.classificacao_raiz, tmp.qtde"),
      QStringLiteral(" order by tmp.classificacao_raiz desc"),
  };
}

QStringList ChartStructureRevalidation::emptyingBlock() {
  return {
      QStringLiteral("Begin "),
      QStringLiteral(" Delete From tarvo_fis.inconsistencia_contabilizacao; "),
      QStringLiteral("End; "),
  };
}

QStringList ChartStructureRevalidation::rootUpdateBlock() {
  // Each root is committed on its own.
  return {
      QStringLiteral("Begin "),
      QStringLiteral("  tarvo_fis.pkg_conta_contabil.AtualizaEstruturaValida(:p_codigo_empresa"),
      QStringLiteral("                                                      ,:p_classificacao_raiz);"),
      QStringLiteral("  Commit; "),
      QStringLiteral("End; "),
  };
}

QString ChartStructureRevalidation::rootFailedPrefix() {
  return QStringLiteral("Erro ao executar procedimento de atualização: ");
}

QString ChartStructureRevalidation::completedMessage() {
  return QStringLiteral("Validação da Estrutura do Plano de Contas Concluído.");
}

ChartStructureRevalidation::ChartStructureRevalidation(Database& db) : db_(db) {}

int ChartStructureRevalidation::run(double companyCode, const Progress& progress) {
  std::vector<Root> roots;
  int total = 0;
  {
    Query q(db_);
    q.setSql(rootQuery());
    q.setFloat(QStringLiteral("codigo_empresa"), companyCode);
    q.open();
    if (!q.eof()) total = int(q.field(QStringLiteral("qtde_total")).asInteger());
    for (q.first(); !q.eof(); q.next())
      roots.push_back({q.field(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                       q.field(QStringLiteral("CLASSIFICACAO_RAIZ")).asString(),
                       int(q.field(QStringLiteral("qtde_por_linha")).asInteger())});
  }
  try {
    Query empty(db_);
    empty.setSql(emptyingBlock());
    empty.execute();
  } catch (const std::exception&) {
    // Ignored, as the window ignores it: the re-validation goes on.
  }
  int done = 0;
  for (const Root& root : roots) {
    QString error;
    try {
      Query q(db_);
      q.setSql(rootUpdateBlock());
      q.setFloat(QStringLiteral("p_codigo_empresa"), root.company);
      q.setString(QStringLiteral("p_classificacao_raiz"), root.classification);
      q.execute();
    } catch (const DatabaseError& e) {
      if (e.connectionBroken()) throw;  // every other root would fail the same way
      error = rootFailedPrefix() + QString::fromUtf8(e.what());
    }
    done += root.accounts;
    if (progress) progress(done, total, root, error);
  }
  return total;
}

}
