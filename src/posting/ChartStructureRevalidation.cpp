#include "ChartStructureRevalidation.h"

#include "DatabaseError.h"
#include "Query.h"

#include <vector>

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
      QStringLiteral(
          "                 nvl(substr(t.classificacao,1,(instr(t.classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),t.classificacao)"),
      QStringLiteral("               else"),
      QStringLiteral("                 t.classificacao"),
      QStringLiteral("               end classificacao_raiz,"),
      QStringLiteral("               case when (regexp_count(t.classificacao, '\\.')+1) >2 then"),
      QStringLiteral(
          "                 count(classificacao)over(partition by nvl(substr(classificacao,1,(instr(classificacao,'.',-(REGEXP_COUNT(t.classificacao, '\\.'))))-1),classificacao))"),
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

QStringList ChartStructureRevalidation::rootUpdateBlockWithoutCommit() {
  QStringList block = rootUpdateBlock();
  block.removeAt(3);
  return block;
}

QString ChartStructureRevalidation::rootFailedPrefix() { return tr("Erro ao executar procedimento de atualização: "); }

QString ChartStructureRevalidation::completedMessage() {
  return tr("Validação da Estrutura do Plano de Contas Concluído.");
}

ChartStructureRevalidation::ChartStructureRevalidation(Database& db, Mode mode) : db_(db), mode_(mode) {}

namespace {

constexpr const char* kSavepoint = "tarvo_revalidacao";

void runSavepointStatement(Database& db, const QString& text) {
  Query q(db);
  q.setSql({text});
  q.execute();
}

}  // namespace

// Inside a transaction a failed statement would abort the whole of it: each one is undone
// alone, behind its savepoint, and its failure goes on to the caller as it would have. Oracle
// has no RELEASE SAVEPOINT: marking the same name again moves the savepoint to the current
// point ("You can reuse savepoint names within a transaction", PL/SQL Language Reference,
// SAVEPOINT Statement); the stand-in rolls back to the latest one of that name just the same.
void ChartStructureRevalidation::runGuarded(Query& statement) {
  if (mode_ == Mode::Committed) {
    statement.execute();
    return;
  }
  runSavepointStatement(db_, QStringLiteral("SAVEPOINT ") + QLatin1String(kSavepoint));
  try {
    statement.execute();
  } catch (const std::exception& failure) {
    const auto* databaseError = dynamic_cast<const DatabaseError*>(&failure);
    if (!databaseError || !databaseError->connectionBroken())
      runSavepointStatement(db_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1String(kSavepoint));
    throw;
  }
}

ChartStructureRevalidation::Result ChartStructureRevalidation::run(double companyCode, const Observer& observer) {
  std::vector<Root> roots;
  Result result;
  {
    Query q(db_);
    q.setSql(rootQuery());
    q.setFloat(QStringLiteral("codigo_empresa"), companyCode);
    q.open();
    if (!q.eof()) result.total = int(q.field(QStringLiteral("qtde_total")).asInteger());
    for (q.first(); !q.eof(); q.next())
      roots.push_back({q.field(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                       q.field(QStringLiteral("CLASSIFICACAO_RAIZ")).asString(),
                       int(q.field(QStringLiteral("qtde_por_linha")).asInteger())});
  }
  try {
    Query empty(db_);
    empty.setSql(emptyingBlock());
    runGuarded(empty);
  } catch (const std::exception&) {
    // Ignored: the re-validation goes on.
  }
  if (observer.rootsFound) observer.rootsFound(result.total);
  // One statement for every root: its text is adapted once, only the values change.
  Query update(db_);
  update.setSql(mode_ == Mode::Committed ? rootUpdateBlock() : rootUpdateBlockWithoutCommit());
  int done = 0;
  for (const Root& root : roots) {
    if (observer.stopRequested && observer.stopRequested()) {
      result.stopped = true;
      break;
    }
    update.setFloat(QStringLiteral("p_codigo_empresa"), root.company);
    update.setString(QStringLiteral("p_classificacao_raiz"), root.classification);
    try {
      runGuarded(update);
    } catch (const std::exception& failure) {
      if (observer.rootFailed) observer.rootFailed(root, rootFailedPrefix() + QString::fromUtf8(failure.what()));
      const auto* databaseError = dynamic_cast<const DatabaseError*>(&failure);
      if (databaseError && databaseError->connectionBroken()) throw;
    }
    done += root.accounts;
    if (observer.rootDone) observer.rootDone(done, result.total, root);
  }
  return result;
}

}
