#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tarvo {

class Database;

// The re-validation of a company's chart-of-accounts structure without a window: the root
// query, the emptying of the inconsistency table and one committed routine call per root.
// The validation window runs these statements on its worker; the batch command runs them
// here, showing the progress on the terminal.
class ChartStructureRevalidation {
public:
  struct Root {
    double company = 0;
    QString classification;
    int accounts = 0;  // accounts behind this root (qtde_por_linha)
  };
  // Told after each root: the running sum of accounts, the total, and the root's error
  // ("Erro ao executar procedimento de atualização: " + the database's text; empty if none).
  using Progress = std::function<void(int done, int total, const Root& root, const QString& error)>;

  static QStringList rootQuery();       // parameter codigo_empresa (float)
  static QStringList emptyingBlock();
  static QStringList rootUpdateBlock();  // p_codigo_empresa (float), p_classificacao_raiz (string)
  static QString rootFailedPrefix();
  static QString completedMessage();

  explicit ChartStructureRevalidation(Database& db);

  // The whole re-validation: roots (a failure here propagates, nothing emptied), emptying
  // (failure ignored), every root in turn (a root's failure is reported through progress
  // and the next root follows; a lost connection ends it). Returns the total.
  int run(double companyCode, const Progress& progress);

private:
  Database& db_;
};

}
