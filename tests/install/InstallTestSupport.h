#pragma once
// What the install tests share: running a program and reading the manual page as man shows it.
#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "QtPrinters.h"

namespace tarvo::test {

struct Ran {
  int exitCode = -1;  // -1: did not start, crashed or timed out
  QString out, err;
};

// Runs a program to its end (at most timeoutMs), in workDir, with exactly env.
Ran runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               const QString& workDir = QStringLiteral("/"), int timeoutMs = 60000);

// A bare environment, as cron gives a job: PATH, a UTF-8 locale, and nothing of this build.
QProcessEnvironment bareEnvironment();

// The manual page as man shows it (plain text, 100 columns). Groff's warnings are in err.
Ran renderManualPage(const QString& pathOrName, const QProcessEnvironment& env = bareEnvironment());

// The lines of a section of the rendered page, from its heading to the next heading.
QStringList section(const QString& page, const QString& heading);

// "--company CÓDIGO", "--json", ...: each option and its value name, in the order given,
// from lines that start (after their indentation) with an option followed by two spaces or
// the line's end. Help and page lay their options out this way.
QStringList optionLines(const QStringList& lines);

// The first and last day of the month before the one of `today`.
struct Period {
  QDate from, to;
};
Period previousMonth(const QDate& today);

// The --from and --to a shell command passes to tarvo-post, run by /bin/sh with a stand-in
// tarvo-post first on PATH that records its arguments. Empty dates when it did not run.
Period periodPassedBy(const QString& shellCommand);

}  // namespace tarvo::test
