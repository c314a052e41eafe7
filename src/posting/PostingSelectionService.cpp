#include "PostingSelectionService.h"

#include "CompanyCode.h"
#include "Query.h"

namespace tarvo {

// Companies the user may post for, leaving out those that are a plain branch of another.
// EMPRESA is the company as the box and the headings show it: "01-Comercial Tarvo Ltda".
QStringList PostingSelectionService::companiesStatement() {
  return {
      QStringLiteral("SELECT /*6033*/ * FROM("),
      QStringLiteral("SELECT CODIGO_EMPRESA,"),
      QStringLiteral("       RAZAO_SOCIAL,"),
      QStringLiteral("       ") + CompanyCode::sqlText(QStringLiteral("CODIGO_EMPRESA")) +
          QStringLiteral(" || '-' || RAZAO_SOCIAL EMPRESA,"),
      QStringLiteral("       CGC,"),
      QStringLiteral("       INSCRICAO_ESTADUAL"),
      QStringLiteral("  FROM TARVO_FIS.EMPRESA"),
      QStringLiteral("WHERE CODIGO_EMPRESA NOT IN ("),
      QStringLiteral("SELECT CODIGO_EMPRESA_FILIAL FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA <> "
                     "CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)"),
      QStringLiteral("ORDER BY RAZAO_SOCIAL"),
      QStringLiteral(")"),
      QStringLiteral("WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"),
  };
}

// The company's associated-company entries first, then its branches, then the two fixed
// entries. One company code, four occurrences.
QStringList PostingSelectionService::branchesStatement() {
  return {
      QStringLiteral("SELECT /*6033*/ * FROM ("),
      QStringLiteral("SELECT (F.ID_FILIAL + 1) ID_FILIAL,"),
      QStringLiteral("       F.CODIGO_EMPRESA,"),
      QStringLiteral("       F.CODIGO_EMPRESA_FILIAL,"),
      QStringLiteral("       F.CODIGO_FILIAL,"),
      QStringLiteral("       '('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL,"),
      QStringLiteral("       0 ordenar"),
      QStringLiteral("  FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E"),
      QStringLiteral(" WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)"),
      QStringLiteral("AND (F.CODIGO_EMPRESA_FILIAL = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))"),
      QStringLiteral("AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"),
      QStringLiteral("AND COLIGADA = 1"),
      QStringLiteral("UNION ALL"),
      QStringLiteral("SELECT (F.ID_FILIAL + 1) ID_FILIAL,"),
      QStringLiteral("       F.CODIGO_EMPRESA,"),
      QStringLiteral("       F.CODIGO_EMPRESA_FILIAL,"),
      QStringLiteral("       F.CODIGO_FILIAL,"),
      QStringLiteral("       '('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL,"),
      QStringLiteral("       1 ordenar"),
      QStringLiteral("  FROM TARVO_FIS.FILIAL F, TARVO_FIS.EMPRESA E"),
      QStringLiteral(" WHERE (F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)"),
      QStringLiteral("AND (F.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))"),
      QStringLiteral("AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"),
      QStringLiteral("AND COLIGADA = 0"),
      QStringLiteral("UNION ALL"),
      QStringLiteral("SELECT (1),(1),(1),(1), '<Matriz>', 1 FROM DUAL"),
      QStringLiteral("UNION ALL"),
      QStringLiteral("SELECT (0),(0),(0),(0), '<Todas>', 1 FROM DUAL"),
      QStringLiteral(")"),
      QStringLiteral("ORDER BY ordenar,RAZAO_SOCIAL"),
  };
}

// Origin 15 (cost accounting) only where the configuration turns it on.
QStringList PostingSelectionService::originsStatement() {
  return {
      QStringLiteral("select /*6033*/ * from("),
      QStringLiteral("select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,"),
      QStringLiteral("id_origem origem"),
      QStringLiteral("from tarvo_fis.origem"),
      QStringLiteral("where id_origem not in (0,9,15,99)"),
      QStringLiteral("union all"),
      QStringLiteral("select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,"),
      QStringLiteral("id_origem origem"),
      QStringLiteral("from tarvo_fis.origem, tarvo.config_tarvo c"),
      QStringLiteral("where id_origem in (15)"),
      QStringLiteral("AND nvl(c.utiliza_ctb_custo,0) = 1"),
      QStringLiteral("union all"),
      QStringLiteral("select '<Todas>' descricao,"),
      QStringLiteral("0 origem"),
      QStringLiteral("from dual"),
      QStringLiteral(")order by origem"),
  };
}

// The owner when the session's company is a plain branch of another, else the company.
QStringList PostingSelectionService::preselectionStatement() {
  return {
      QStringLiteral("SELECT CODIGO_EMPRESA FROM ("),
      QStringLiteral("SELECT CODIGO_EMPRESA"),
      QStringLiteral("  FROM TARVO_FIS.FILIAL"),
      QStringLiteral(" WHERE CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA"),
      QStringLiteral("   AND COLIGADA = 0"),
      QStringLiteral("UNION ALL"),
      QStringLiteral("SELECT CODIGO_EMPRESA"),
      QStringLiteral("  FROM TARVO_FIS.EMPRESA"),
      QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
      QStringLiteral(") WHERE ROWNUM = 1"),
  };
}

QStringList PostingSelectionService::associatedCompanyStatement() {
  return {
      QStringLiteral(" select /*6033*/ 1 from tarvo_fis.filial "),
      QStringLiteral("  where codigo_empresa_filial = :codigo_empresa "),
      QStringLiteral("    and coligada = 1 "),
  };
}

namespace {

// The "<Todas>" entry of the branch and origin lists.
constexpr double kAll = 0;

// The row whose column `key` holds `value`, or -1. Reads cells: no cursor moves.
int rowWith(const Query& list, const QString& key, double value) {
  const int column = list.fieldIndex(key);
  for (int row = 0; row < list.recordCount(); ++row) {
    const QVariant cell = list.cellValue(row, column);
    if (!cell.isNull() && cell.toDouble() == value) return row;
  }
  return -1;
}

QString cell(const Query& list, int row, const QString& column) { return list.cellText(row, list.fieldIndex(column)); }

// "key = text; key = text" for a refusal that says what may be chosen instead.
QString listed(const Query& list, const QString& key, const QString& text) {
  QStringList items;
  for (int row = 0; row < list.recordCount(); ++row)
    items << QStringLiteral("%1 = %2").arg(cell(list, row, key), cell(list, row, text));
  return items.join(QStringLiteral("; "));
}

QString keyText(double key) { return QString::number(key, 'f', 0); }

}  // namespace

PostingSelectionService::BranchChoice PostingSelectionService::branchChoice(bool associatedCompany,
                                                                            const Query& branches) {
  if (!associatedCompany || branches.recordCount() == 0) return {kAll, false};
  return {branches.cellValue(0, branches.fieldIndex(QStringLiteral("ID_FILIAL"))).toDouble(), true};
}

PostingSelectionService::PostingSelectionService(Database& db) : db_(db) {}

std::optional<double> PostingSelectionService::preselectedCompany(double sessionCompany) const {
  Query q(db_);
  q.setSql(preselectionStatement());
  q.setFloat(QStringLiteral("CODIGO_EMPRESA"), sessionCompany);
  q.open();
  if (q.isEmpty()) return std::nullopt;
  return q.field(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

bool PostingSelectionService::isAssociatedCompany(double companyCode) const {
  Query q(db_);
  q.setSql(associatedCompanyStatement());
  q.setFloat(QStringLiteral("codigo_empresa"), companyCode);
  q.open();
  return !q.isEmpty();
}

PostingSelectionService::Checked PostingSelectionService::check(const Request& request) const {
  Checked checked;
  const QString company = CompanyCode::text(request.companyCode);
  Query companies(db_);
  companies.setSql(companiesStatement());
  companies.open();
  const int companyRow = rowWith(companies, QStringLiteral("CODIGO_EMPRESA"), request.companyCode);
  if (companyRow < 0) {
    checked.refusal = tr("A empresa %1 não existe ou não está entre as empresas permitidas.").arg(company);
    return checked;
  }

  Query branches(db_);
  branches.setSql(branchesStatement());
  branches.setFloat(QStringLiteral("CODIGO_EMPRESA"), request.companyCode);
  branches.open();
  const BranchChoice choice = branchChoice(isAssociatedCompany(request.companyCode), branches);
  const double branchKey = request.branchKey.value_or(choice.key);
  if (choice.locked && branchKey != choice.key) {
    const int own = rowWith(branches, QStringLiteral("ID_FILIAL"), choice.key);
    checked.refusal = tr("A empresa %1 é coligada: só pode ser processada pela sua própria filial, %2 = %3.")
                          .arg(company, keyText(choice.key), cell(branches, own, QStringLiteral("RAZAO_SOCIAL")));
    return checked;
  }
  if (rowWith(branches, QStringLiteral("ID_FILIAL"), branchKey) < 0) {
    checked.refusal = tr("Filial %1 inválida para a empresa %2. Filiais: %3.")
                          .arg(keyText(branchKey), company,
                               listed(branches, QStringLiteral("ID_FILIAL"), QStringLiteral("RAZAO_SOCIAL")));
    return checked;
  }

  Query origins(db_);
  origins.setSql(originsStatement());
  origins.open();
  if (rowWith(origins, QStringLiteral("ORIGEM"), request.origin) < 0) {
    checked.refusal =
        tr("Origem %1 inválida. Origens: %2.")
            .arg(keyText(request.origin), listed(origins, QStringLiteral("ORIGEM"), QStringLiteral("DESCRICAO")));
    return checked;
  }

  PostingSelection s;
  s.companyCode = request.companyCode;
  s.companyText = cell(companies, companyRow, QStringLiteral("EMPRESA"));
  s.branchKey = branchKey;
  s.origin = request.origin;
  s.startDate = request.startDate;
  s.endDate = request.endDate;
  checked.selection = s;
  return checked;
}

}
