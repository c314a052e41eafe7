#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo {

class Database;
class Query;

// The re-validation of a company's chart-of-accounts structure: the root query, the
// emptying of the inconsistency table and one committed routine call per root. The
// validation window drives it on its worker, the batch command on its only thread; each
// follows it through an Observer, so the handling of a root's failure is the same for both.
class ChartStructureRevalidation {
  Q_DECLARE_TR_FUNCTIONS(ChartStructureRevalidation)

public:
  struct Root {
    double company = 0;
    QString classification;
    int accounts = 0;  // accounts behind this root (qtde_por_linha)
  };

  // What a caller follows of the run, on the thread that runs it; any member may be empty.
  // A member may throw to end the run at once: nothing more is sent after it.
  struct Observer {
    // The roots were read and the table emptied: total is the sum of their accounts.
    std::function<void(int total)> rootsFound;
    // Asked before each root; true ends the run there, the root not started.
    std::function<bool()> stopRequested;
    // A root's call failed: message is rootFailedPrefix() + the failure's text. The next
    // root follows once this returns (the window returns after the user's OK). A lost
    // connection ends the run after it: every other root would fail the same way.
    std::function<void(const Root& root, const QString& message)> rootFailed;
    // After each root, failed or not: the running sum of accounts and the total.
    std::function<void(int done, int total, const Root& root)> rootDone;
  };

  struct Result {
    int total = 0;         // accounts behind all roots
    bool stopped = false;  // stopRequested ended it before the last root
  };

  static QStringList rootQuery();  // parameter codigo_empresa (float)
  static QStringList emptyingBlock();
  static QStringList rootUpdateBlock();  // p_codigo_empresa (float), p_classificacao_raiz (string)
  static QString rootFailedPrefix();
  static QString completedMessage();

  // Committed: each root is committed on its own, as the pre-posting check runs it.
  // InsideTransaction: nothing is committed; each step runs behind a savepoint, so that a
  // failed root is undone alone and the caller's transaction (a simulation, always rolled
  // back) goes on.
  enum class Mode { Committed, InsideTransaction };

  explicit ChartStructureRevalidation(Database& db, Mode mode = Mode::Committed);

  // The whole re-validation: roots (a failure here propagates, nothing emptied), emptying
  // (failure ignored), every root in turn, in descending order of classification.
  Result run(double companyCode, const Observer& observer = {});

  static QStringList rootUpdateBlockWithoutCommit();

private:
  void runGuarded(Query& statement);

  Database& db_;
  Mode mode_;
};

}
