#include "PrePostingChecks.h"

#include "Database.h"
#include "Query.h"
#include "StatementCancelled.h"

#include <QDateTime>
#include <QStringList>
#include <exception>

namespace tarvo {

namespace {

const QStringList kInvalidStructureCount = {
    QStringLiteral("select count(t.estrutura_valida)qtde "),
    QStringLiteral("  from tarvo_fis.conta_contabil t  "),
    QStringLiteral(" where t.estrutura_valida = 0   "),
    QStringLiteral("   and t.ativa            = 1   "),
    QStringLiteral("   and t.codigo_empresa   = :codigo_empresa   "),
};

const QStringList kEmptyInconsistencies = {
    QStringLiteral("Begin "),
    QStringLiteral(" Delete From tarvo_fis.inconsistencia_contabilizacao; "),
    QStringLiteral("End; "),
};

// A standing closing inside the period, or a fiscal year closed by a standing closing
// that the period overlaps (both ends inclusive).
const QStringList kBlockingClosings = {
    QStringLiteral("select distinct id_configuracao_exercicio,"),
    QStringLiteral("       identificador,"),
    QStringLiteral("       data_inicio,"),
    QStringLiteral("       data_final,"),
    QStringLiteral("       situacao,"),
    QStringLiteral("       codigo_empresa"),
    QStringLiteral("  from (select c.id_configuracao_exercicio,"),
    QStringLiteral("               c.identificador,"),
    QStringLiteral("               c.data_inicio,"),
    QStringLiteral("               c.data_final,"),
    QStringLiteral("               c.situacao,"),
    QStringLiteral("               c.codigo_empresa"),
    QStringLiteral("          from tarvo_fis.configuracao_exercicio c,"),
    QStringLiteral("               tarvo_fis.encerramento_exercicio e"),
    QStringLiteral("         where e.data_cancelamento is null"),
    QStringLiteral("           and e.data_base between :data_inicial and :data_final"),
    QStringLiteral("           and e.id_configuracao_exercicio = c.id_configuracao_exercicio"),
    QStringLiteral("           and c.codigo_empresa = :codigo_empresa"),
    QStringLiteral("        union all"),
    QStringLiteral("        select c.id_configuracao_exercicio,"),
    QStringLiteral("               c.identificador,"),
    QStringLiteral("               c.data_inicio,"),
    QStringLiteral("               c.data_final,"),
    QStringLiteral("               c.situacao,"),
    QStringLiteral("               c.codigo_empresa"),
    QStringLiteral("          from tarvo_fis.configuracao_exercicio c"),
    QStringLiteral("         where exists(select 1"),
    QStringLiteral("                        from tarvo_fis.encerramento_exercicio e"),
    QStringLiteral("                       where e.data_cancelamento is null"),
    QStringLiteral("                         and e.data_base between c.data_inicio and c.data_final"),
    QStringLiteral("                         and e.id_configuracao_exercicio = c.id_configuracao_exercicio)"),
    QStringLiteral("           and :data_inicial <= c.data_final"),
    QStringLiteral("           and :data_final   >= c.data_inicio"),
    QStringLiteral("           and c.codigo_empresa = :codigo_empresa) tmp"),
};

// The null columns carry a line comment each; the line break ends it before the comma.
const QStringList kRecordClosing = {
    QStringLiteral("BEGIN "),
    QStringLiteral("  insert into tarvo_fis.inconsistencia_contabilizacao"),
    QStringLiteral("    (codigo_empresa,"),
    QStringLiteral("     chave,"),
    QStringLiteral("     especie,"),
    QStringLiteral("     documento,"),
    QStringLiteral("     data,"),
    QStringLiteral("     descricao_erro,"),
    QStringLiteral("     id_integracao_contabil)"),
    QStringLiteral("  values"),
    QStringLiteral("    (:P_CODIGO_EMPRESA"),
    QStringLiteral("    ,null--v_chave"),
    QStringLiteral("    ,null--v_especie"),
    QStringLiteral("    ,:P_DOCUMENTO"),
    QStringLiteral("    ,trunc(sysdate)"),
    QStringLiteral("    ,:P_DESCRICAO_ERRO"),
    QStringLiteral("    ,null--v_id_integracao_contabil"),
    QStringLiteral("    ); "),
    QStringLiteral("END; "),
};

const QString kClosingMessage = QStringLiteral(
    "Existe um processamento de encerramento do exercício nessa data que impede de processar "
    "a contabilidade. E necessário cancela-lo para prosseguir com a operação.");

}  // namespace

PrePostingChecks::PrePostingChecks(Database& db) : db_(db) {}

bool PrePostingChecks::ExisteContaEstruturaInvalida(double codigoEmpresa) const {
  Query q(db_);
  q.setSql(kInvalidStructureCount);
  q.setFloat(QStringLiteral("codigo_empresa"), codigoEmpresa);
  q.open();
  return !q.eof() && q.field(QStringLiteral("QTDE")).asFloat() > 0;
}

bool PrePostingChecks::VerificaEncerramentoExercicio(double codigoEmpresa, const QDate& dataInicial,
                                                     const QDate& dataFinal) const {
  return VerificaEncerramentoExercicio(codigoEmpresa, dataInicial, dataFinal, nullptr);
}

bool PrePostingChecks::VerificaEncerramentoExercicio(double codigoEmpresa, const QDate& dataInicial,
                                                     const QDate& dataFinal, QString* identificador) const {
  emptyInconsistencies();
  Query q(db_);
  q.setSql(kBlockingClosings);
  q.setFloat(QStringLiteral("codigo_empresa"), codigoEmpresa);
  q.setDate(QStringLiteral("data_inicial"), dataInicial);
  q.setDateTime(QStringLiteral("data_final"), dataFinal.isValid() ? QDateTime(dataFinal, QTime(0, 0)) : QDateTime());
  q.open();
  if (q.eof()) return false;
  const QString found = q.field(QStringLiteral("identificador")).asString();
  if (identificador) *identificador = found;
  recordClosing(codigoEmpresa, found);
  return true;
}

void PrePostingChecks::emptyInconsistencies() const {
  try {
    Query q(db_);
    q.setSql(kEmptyInconsistencies);
    q.execute();
  } catch (const StatementCancelled&) {
    throw;  // the user's cancel ends the check, as any other step
  } catch (const std::exception&) {
    // Ignored: the answer depends on the closing query alone.
  }
}

void PrePostingChecks::recordClosing(double codigoEmpresa, const QString& identificador) const {
  try {
    Query q(db_);
    q.setSql(kRecordClosing);
    q.setFloat(QStringLiteral("P_CODIGO_EMPRESA"), codigoEmpresa);
    q.setString(QStringLiteral("P_DOCUMENTO"), identificador);
    q.setString(QStringLiteral("P_DESCRICAO_ERRO"), kClosingMessage);
    q.execute();
  } catch (const StatementCancelled&) {
    throw;
  } catch (const std::exception&) {
    // Ignored: the closing still forbids posting, with or without its finding.
  }
}

}  // namespace tarvo
