#pragma once
#include <QCoreApplication>
#include "PostCommandOptions.h"
#include "PostSummary.h"

#include <QString>
#include <cstdio>

namespace tarvo {

class Database;
struct PostOutcome;
class TDataModule_Library;

// tarvo-post after its arguments were parsed: connects as the ERP does, then prints the
// history or has PostRun do the run, and reports what came of it (stderr, the summary, the
// exit code of the outcome table). Never throws.
class PostCommand {
  Q_DECLARE_TR_FUNCTIONS(PostCommand)

public:
  explicit PostCommand(PostCommandOptions options, std::FILE* out = stdout, std::FILE* err = stderr);
  int run();

private:
  // A refusal or failure known before connecting; -1 when there is none.
  int checkBeforeConnecting();
  int connect(Database& db);
  int runPosting(TDataModule_Library& module);
  int runUndo(TDataModule_Library& module);
  // A run and an undo end with a summary; the help and the history print only themselves.
  bool summarised() const {
    return o_.action == PostCommandOptions::Action::Run || o_.action == PostCommandOptions::Action::Undo;
  }
  int report(const PostOutcome& outcome);
  int printHistory(Database& db);
  QString checkOutputFiles() const;
  bool badConninfo() const;  // --conninfo given and libpq cannot parse it
  // A failure: the message the database derives from it (else its first line) for the user,
  // the whole text as technical information.
  int fail(Database* db, const std::exception& e);
  int failWith(const QString& shownMessage, const QString& technicalText);
  int refuse(const QString& message);
  // Prints the summary: the exit code, or a failure's when stdout took no summary.
  int summary(const QString& outcome, int exitCode, const QString& message);
  int outputChecked(bool written, int exitCode);
  bool print(std::FILE* to, const QString& text);  // false when the text did not get out whole

  PostCommandOptions o_;
  std::FILE* out_;
  std::FILE* err_;
  PostSummary summary_;
  qint64 startedMs_ = 0;
};

}
