#pragma once
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace tarvo {

// A statement monitor for support engineers and tests. Off by default; on when the
// environment variable TARVO_SQL_LOG names a file, or when a test starts capturing.
// Holds the Oracle text exactly as the library sent it, never the adapted one. The file is
// readable by its owner only; continuation lines of a multi-line outcome or value start
// with "--  | ".
struct StatementLogEntry {
  QString oracleText;       // lines joined with "\n", as the caller built them
  QStringList boundValues;  // "name=value (type)", secrets masked
  double milliseconds = 0;
  QString outcome;          // "ok", "N rows", or the error text
};

class StatementLog {
public:
  static StatementLog& instance();

  void startCapture();                           // tests: keep entries in memory
  std::vector<StatementLogEntry> takeCaptured();  // and stop capturing
  std::vector<StatementLogEntry> captured() const;
  bool enabled() const;
  void record(StatementLogEntry entry);

private:
  StatementLog();
  mutable std::mutex mutex_;
  bool capturing_ = false;
  std::vector<StatementLogEntry> captured_;
  QString filePath_;
  bool permissionsChecked_ = false;
};

}
