#pragma once
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace tarvo {

// A statement monitor for support engineers and tests. Off by default; on when the
// environment variable TARVO_SQL_LOG names a file, or when a test starts capturing.
// Holds the Oracle text exactly as the library sent it, never the adapted one, passwords
// masked. The file is never reached through a link and must be a regular file of the
// caller's; one it creates is readable by its owner only, an existing one keeps its mode. A
// log that cannot be written is told once (qWarning) and the work goes on. Continuation lines
// of a multi-line outcome or value start with "--  | ".
struct StatementLogEntry {
  QString oracleText;       // lines joined with "\n", as the caller built them
  QStringList boundValues;  // "name=value (type)", secrets masked
  double milliseconds = 0;
  QString outcome;  // "ok", "N rows", or the error text
};

class StatementLog {
public:
  static StatementLog& instance();

  void startCapture();                            // tests: keep entries in memory
  std::vector<StatementLogEntry> takeCaptured();  // and stop capturing
  std::vector<StatementLogEntry> captured() const;
  bool enabled() const;
  void record(StatementLogEntry entry);
  // Tests: the file to log to instead of TARVO_SQL_LOG's (empty: none).
  void setFile(const QString& path);

private:
  StatementLog();
  mutable std::mutex mutex_;
  bool capturing_ = false;
  std::vector<StatementLogEntry> captured_;
  void append(const StatementLogEntry& entry);
  void tellOnce(const QString& why);

  QString filePath_;
  bool told_ = false;
};

}
