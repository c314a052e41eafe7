#include "StatementFaults.h"

#include <atomic>
#include <mutex>

namespace tarvo {

namespace {

std::mutex mutex;
StatementFaults::Rule rule;
std::atomic<bool> armed{false};

}  // namespace

void StatementFaults::arm(Rule r) {
  std::lock_guard lock(mutex);
  rule = std::move(r);
  armed = bool(rule);
}

void StatementFaults::disarm() { arm({}); }

bool StatementFaults::shouldFail(const QString& oracleText) {
  if (!armed) return false;
  std::lock_guard lock(mutex);
  return rule && rule(oracleText);
}

QString StatementFaults::failingStatement() {
  return QStringLiteral("DO $$BEGIN RAISE EXCEPTION 'falha injetada' USING ERRCODE = 'XX000'; END$$");
}

}
