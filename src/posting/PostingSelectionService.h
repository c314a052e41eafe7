#pragma once
#include "PostingSelection.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo {

class Database;
class Query;

// What a posting may be selected from, and the rules of the choice, for the posting window and
// the batch command alike: the companies the user may post for (and the one preselected for the
// session), a company's branches (an associated company posts only for its own entry, which the
// window locks its branch box to), and the origins.
class PostingSelectionService {
  Q_DECLARE_TR_FUNCTIONS(PostingSelectionService)

public:
  // The lists: companies (key column CODIGO_EMPRESA, shown EMPRESA), a company's branches
  // (parameter CODIGO_EMPRESA; key ID_FILIAL, shown RAZAO_SOCIAL) and the origins (key ORIGEM,
  // shown DESCRICAO).
  static QStringList companiesStatement();
  static QStringList branchesStatement();
  static QStringList originsStatement();
  // The company preselected for the session's company: its owner when it is a plain branch of
  // another company, else itself (parameter CODIGO_EMPRESA).
  static QStringList preselectionStatement();
  // Whether a company is an associated company of another one (parameter codigo_empresa).
  static QStringList associatedCompanyStatement();

  // The branch a company change leaves chosen. An associated company's own entry sorts first
  // in its branch list, and the choice is locked to it; any other company starts on "<Todas>".
  struct BranchChoice {
    double key = 0;
    bool locked = false;
  };
  // `branches` is the company's branch list, open; its cursor is left where it was.
  static BranchChoice branchChoice(bool associatedCompany, const Query& branches);

  // A selection asked for by code, as the batch command takes it. No branch: the one the
  // window preselects for the company.
  struct Request {
    double companyCode = 0;
    std::optional<double> branchKey;
    double origin = 0;
    QDate startDate, endDate;
  };
  // The selection, or why the window would not offer it.
  struct Checked {
    std::optional<PostingSelection> selection;
    QString refusal;
  };

  explicit PostingSelectionService(Database& db);

  // None when neither the session's company nor its owner is registered.
  std::optional<double> preselectedCompany(double sessionCompany) const;
  bool isAssociatedCompany(double companyCode) const;
  // The request checked against the lists as the window shows them for the session.
  Checked check(const Request& request) const;

private:
  Database& db_;
};

}
