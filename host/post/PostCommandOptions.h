#pragma once
#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo {

// What tarvo-post was asked to do, from its arguments alone (nothing is looked up yet).
struct PostCommandOptions {
  Q_DECLARE_TR_FUNCTIONS(PostCommandOptions)

public:
  enum class Action { Run, History, Help, Version, Undo };
  Action action = Action::Run;

  double company = 0;  // a real company code (> 0); "all companies" is not offered
  // 0 all branches, 1 head office, else ID_FILIAL + 1; none: what the window preselects
  std::optional<double> branchKey;
  double origin = 0;  // 0 all origins
  QDate start, end;
  bool simulate = false;
  bool refuseUnbalanced = false;  // simulate first; post only when no entry is unbalanced
  bool refuseEcdErrors = false;   // post only when no error-severity bookkeeping check finds anything
  QString findingsPdf, findingsCsv;
  QString previewCsv;  // the simulation's totals per account
  bool json = false;
  // Progress on stderr: by default only when it is a terminal; --progress always, --quiet never
  // (and no text summary either: errors and the --json line alone).
  bool progress = false;
  bool quiet = false;
  int history = 0;
  QString conninfo;
  QString odbc;  // an ODBC connection string
  int language = 0;    // --language: 1 Portuguese, 2 Spanish, 3 English; 0 not given
  qint64 undoRun = 0;  // --undo: the posting run to undo (with simulate: what it would remove)
  QString reason;      // --reason: why, required to undo

  // Parses argv (without the program's name). On a bad argument: nothing, and the message
  // in *error.
  static std::optional<PostCommandOptions> parse(const QStringList& args, QString* error);
  // The language of the messages, known before parsing: a valid --language, else the
  // environment's (LC_ALL, LC_MESSAGES, LANG), else Portuguese.
  static int requestedLanguage(const QStringList& args);
  // dd/mm/yyyy or yyyy-mm-dd, strictly; an invalid date gives an invalid QDate.
  static QDate parseDate(const QString& text);
  // The last date a period may name: the day after it must still be a date the database holds.
  static const QDate kLatestDate;

  static QString helpText();
  // The command's version, the library's SONAME it goes with, and the Qt and libpq it runs on.
  static QString versionText();
};

}
