#pragma once
#include <QString>
#include <functional>

namespace tarvo {

// Test seam: has the server reject chosen statements, so a test can make each step of an
// operation fail in turn. The statement is replaced by one that the server fails with
// "falha injetada" (SQLSTATE XX000), so the transaction's state follows as after a real
// failure. Unarmed unless a test arms it; production never does.
class StatementFaults {
public:
  // Decides from the statement's Oracle text (lines joined with "\n") whether it fails.
  using Rule = std::function<bool(const QString& oracleText)>;

  static void arm(Rule rule);
  static void disarm();
  // Asked by Query before each statement; false at once while unarmed.
  static bool shouldFail(const QString& oracleText);
  // What the server receives instead of a statement that must fail.
  static QString failingStatement();
};

}
