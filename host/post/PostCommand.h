#pragma once
#include <QCoreApplication>
#include "PostCommandOptions.h"
#include "PostingRunRecord.h"

#include <QJsonObject>
#include <QString>
#include <cstdio>

namespace tarvo {

class Database;
class TDataModule_Library;
class TerminalProgress;

// tarvo-post after its arguments were parsed: connects as the ERP does, checks the selection
// against the lists the posting window offers, runs the recorded posting run or simulation
// (scope lock, run record, PostingRun) with a terminal host, and reports. Never throws.
class PostCommand {
  Q_DECLARE_TR_FUNCTIONS(PostCommand)

public:
  enum ExitCode { kPosted = 0, kFailed = 1, kRefused = 2, kStopped = 3 };

  explicit PostCommand(PostCommandOptions options, std::FILE* out = stdout, std::FILE* err = stderr);
  int run();

  // --history's output for these runs: one line each (a message's line breaks folded), or
  // one JSON array.
  static QString historyText(const QList<PostingRunRecord::HistoryEntry>& history, bool json);

private:
  int runPosting(TDataModule_Library& module, TerminalProgress& progress);
  int printHistory(Database& db);
  QString checkOutputFiles() const;
  bool badConninfo() const;  // --conninfo given and libpq cannot parse it
  void connect(Database& db);
  // A failure: the message the database derives from it (else its first line) for the user,
  // the whole text as technical information.
  int fail(Database* db, const std::exception& e);
  int failWith(const QString& message, const QString& technical);
  int refuse(const QString& message);
  void summary(const QString& outcome, int exitCode, const QString& message);
  void print(std::FILE* to, const QString& text);

  PostCommandOptions o_;
  std::FILE* out_;
  std::FILE* err_;
  QJsonObject summary_;
  qint64 startedMs_ = 0;
};

}
