#include "InstallTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvo::test {

Ran runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& workDir,
               int timeoutMs) {
  Ran r;
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workDir);
  p.start(program, args);
  if (!p.waitForStarted(10000)) {
    r.err = p.errorString();
    return r;
  }
  const bool ended = p.waitForFinished(timeoutMs);
  if (!ended) {
    p.kill();
    p.waitForFinished(5000);
  }
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  if (ended && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
  return r;
}

QProcessEnvironment bareEnvironment() {
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("HOME"), QDir::tempPath());
  return env;
}

Ran renderManualPage(const QString& pathOrName, const QProcessEnvironment& env) {
  QProcessEnvironment e = env;
  e.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
  e.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
  QStringList args{QStringLiteral("--warnings")};
  if (pathOrName.contains(u'/')) args << QStringLiteral("-l");
  args << pathOrName;
  return runProgram(QStringLiteral("man"), args, e);
}

QStringList section(const QString& page, const QString& heading) {
  QStringList lines;
  bool inside = false;
  for (const QString& line : page.split(u'\n')) {
    const bool isHeading = !line.isEmpty() && !line.front().isSpace();
    if (isHeading) {
      if (inside) break;
      inside = line.trimmed() == heading;
      continue;
    }
    if (inside) lines << line;
  }
  return lines;
}

QStringList optionLines(const QStringList& lines) {
  static const QRegularExpression option(QStringLiteral("^\\s+(--[a-z][a-z-]*(?: \\p{Lu}+)?)(?:\\s{2,}|$)"));
  QStringList found;
  for (const QString& line : lines)
    if (const auto m = option.match(line); m.hasMatch()) found << m.captured(1);
  return found;
}

Period previousMonth(const QDate& today) {
  const QDate first(today.year(), today.month(), 1);
  return {first.addMonths(-1), first.addDays(-1)};
}

Period periodPassedBy(const QString& shellCommand) {
  QTemporaryDir dir;
  const QString stub = dir.filePath(QStringLiteral("tarvo-post"));
  const QString recorded = dir.filePath(QStringLiteral("arguments"));
  QFile f(stub);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TARVO_ARGUMENTS\"\n");
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);

  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("PATH"), dir.path() + QStringLiteral(":/usr/bin:/bin"));
  env.insert(QStringLiteral("TARVO_ARGUMENTS"), recorded);
  const Ran ran = runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shellCommand}, env);
  EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString() << "\n" << shellCommand.toStdString();

  QFile args(recorded);
  if (!args.open(QIODevice::ReadOnly)) return {};
  const QStringList passed = QString::fromUtf8(args.readAll()).split(u'\n');
  Period p;
  for (qsizetype i = 0; i + 1 < passed.size(); ++i) {
    if (passed[i] == QLatin1String("--from")) p.from = QDate::fromString(passed[i + 1], Qt::ISODate);
    if (passed[i] == QLatin1String("--to")) p.to = QDate::fromString(passed[i + 1], Qt::ISODate);
  }
  return p;
}

}  // namespace tarvo::test
