// The manual page tarvo-post(1) and the scheduling examples in docs/, against the command's
// own help: the same options and exit codes, and every example's dates are the previous month.
#include "InstallTestSupport.h"
#include "TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarvo::test;

namespace {

const QString kPage = QString::fromUtf8(kSourceDir) + QStringLiteral("/docs/man/tarvo-post.1");
const QString kExamples = QString::fromUtf8(kSourceDir) + QStringLiteral("/docs/examples/");

QString helpText() {
  const Ran help = runProgram(QStringLiteral(TARVO_POST_EXE), {QStringLiteral("--help")}, bareEnvironment());
  EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
  return help.out;
}

QString renderedPage() {
  const Ran page = renderManualPage(kPage);
  EXPECT_EQ(page.exitCode, 0) << page.err.toStdString();
  return page.out;
}

QString fileText(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(f.readAll());
}

// One line, sorted: a readable failure message.
QString sorted(QStringList list) {
  list.sort();
  return list.join(QStringLiteral(", "));
}

// The lines of the help's section that a line "heading..." opens, up to a blank line.
QStringList helpSection(const QString& help, const QString& heading) {
  QStringList lines;
  bool inside = false;
  for (const QString& line : help.split(u'\n')) {
    if (inside && line.trimmed().isEmpty()) break;
    if (inside) lines << line;
    if (line.startsWith(heading)) inside = true;
  }
  return lines;
}

// The codes that open a line of an exit-code list: "  0  processado", "  129, 130, 143  ..."
// in the help; the page's tag alone on its line when it is wider than the indentation.
QStringList exitCodes(const QStringList& lines) {
  static const QRegularExpression code(QStringLiteral("^\\s+(\\d+(?:, \\d+)*)(?:\\s{2,}\\S|\\s*$)"));
  QStringList codes;
  for (const QString& line : lines)
    if (const auto m = code.match(line); m.hasMatch()) codes << m.captured(1).split(QStringLiteral(", "));
  return codes;
}

// The commands of the help's example: from its first "tarvo-post" line to the end.
QStringList helpExample() {
  const QStringList lines = helpSection(helpText(), QStringLiteral("Exemplo"));
  const auto first = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
    return l.trimmed().startsWith(QLatin1String("tarvo-post "));
  });
  if (first == lines.end()) return {};
  return {QStringList(first, lines.end()).join(u'\n')};
}

// The page's examples that compute their dates: blocks of EXEMPLOS that call date.
QStringList pageExamples() {
  QStringList commands, block;
  QStringList lines = section(renderedPage(), QStringLiteral("EXEMPLOS"));
  lines << QString();  // ends the last block
  for (const QString& line : lines) {
    if (!line.trimmed().isEmpty()) {
      block << line;
      continue;
    }
    if (block.join(u'\n').contains(QLatin1String("$(date"))) commands << block.join(u'\n');
    block.clear();
  }
  return commands;
}

// The job lines of the cron example (fields, user, command), as cron hands them to sh.
QStringList cronExample() {
  static const QRegularExpression job(QStringLiteral("^(?:\\S+\\s+){5}\\S+\\s+(.+)$"));
  static const QRegularExpression lonePercent(QStringLiteral("(?<!\\\\)%"));
  QStringList commands;
  for (const QString& line : fileText(kExamples + QStringLiteral("cron.d/tarvo-post")).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#') || line.contains(QRegularExpression(QStringLiteral("^\\w+="))))
      continue;
    const auto m = job.match(line);
    EXPECT_TRUE(m.hasMatch()) << line.toStdString();
    QString command = m.captured(1);
    // cron ends the command at an unescaped % and feeds the rest to its input.
    EXPECT_FALSE(command.contains(lonePercent)) << command.toStdString();
    command.replace(QStringLiteral("\\%"), QStringLiteral("%"));
    command.replace(QRegularExpression(QStringLiteral(">>\\s*\\S+")), QStringLiteral(">>/dev/null"));
    commands << command;
  }
  return commands;
}

// The service's ExecStart, continuation lines joined and %% read as systemd reads them.
QStringList systemdExample() {
  QString joined = fileText(kExamples + QStringLiteral("tarvo-post.service"));
  joined.replace(QStringLiteral("\\\n"), QStringLiteral(" "));
  for (const QString& line : joined.split(u'\n')) {
    if (!line.startsWith(QLatin1String("ExecStart="))) continue;
    const QString value = line.mid(int(qstrlen("ExecStart=")));
    const QString shell = QStringLiteral("/bin/sh -c '");
    EXPECT_TRUE(value.startsWith(shell) && value.endsWith(u'\'')) << value.toStdString();
    QString command = value.mid(shell.size(), value.size() - shell.size() - 1);
    // Any other % is one of systemd's specifiers, replaced before the shell sees it.
    EXPECT_FALSE(QString(command).remove(QStringLiteral("%%")).contains(u'%')) << command.toStdString();
    return {command.replace(QStringLiteral("%%"), QStringLiteral("%"))};
  }
  ADD_FAILURE() << "tarvo-post.service has no ExecStart";
  return {};
}

}  // namespace

TEST(ManualPage, ShowsWithoutWarnings) {
  const Ran page = renderManualPage(kPage);
  EXPECT_EQ(page.exitCode, 0);
  EXPECT_EQ(page.err, QString()) << page.err.toStdString();
  EXPECT_TRUE(page.out.startsWith(QLatin1String("TARVO-POST(1)"))) << page.out.left(200).toStdString();
  EXPECT_EQ(section(page.out, QStringLiteral("NOME")).join(u' ').simplified(),
            QStringLiteral("tarvo-post - processa a contabilização do movimento do ERP Tarvo"));
}

TEST(ManualPage, HasTheOptionsAndExitCodesOfTheHelp) {
  const QString help = helpText();
  const QString page = renderedPage();

  const QStringList helpOptions = optionLines(help.split(u'\n'));
  ASSERT_GE(helpOptions.size(), 5) << help.toStdString();  // the parse found the option lines
  EXPECT_EQ(sorted(optionLines(section(page, QStringLiteral("OPÇÕES")))), sorted(helpOptions));

  const QStringList helpCodes = exitCodes(helpSection(help, QStringLiteral("Códigos de saída")));
  ASSERT_TRUE(helpCodes.contains(QStringLiteral("143"))) << help.toStdString();  // a line of several codes is read
  EXPECT_EQ(sorted(exitCodes(section(page, QStringLiteral("CÓDIGOS DE SAÍDA")))), sorted(helpCodes));
}

// "O mês anterior" in the help, the page, the cron line and the systemd service.
TEST(ManualPage, EveryExampleComputesThePreviousMonth) {
  const struct {
    const char* source;
    std::function<QStringList()> commands;
  } cases[] = {
      {"tarvo-post --help", helpExample},
      {"tarvo-post(1)", pageExamples},
      {"docs/examples/cron.d/tarvo-post", cronExample},
      {"docs/examples/tarvo-post.service", systemdExample},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const QStringList commands = c.commands();
    ASSERT_FALSE(commands.isEmpty());
    for (const QString& command : commands) {
      const Period before = previousMonth(QDate::currentDate());
      const Period passed = periodPassedBy(command);
      const Period after = previousMonth(QDate::currentDate());  // the run may cross midnight
      EXPECT_TRUE((passed.from == before.from && passed.to == before.to) ||
                  (passed.from == after.from && passed.to == after.to))
          << command.toStdString() << "\npassed " << passed.from.toString(Qt::ISODate).toStdString() << " to "
          << passed.to.toString(Qt::ISODate).toStdString();
    }
  }
}
