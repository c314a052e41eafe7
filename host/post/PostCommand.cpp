#include "PostCommand.h"

#include "TDataModule_Library.h"
#include "DatabaseError.h"
#include "ErrorMessageLookup.h"
#include "InconsistencyReport.h"
#include "PostRun.h"
#include "PostUndo.h"
#include "PostingOutcomeTable.h"
#include "PostingPipeline.h"
#include "PostingRunHistoryText.h"
#include "PostingRunRecord.h"
#include "SecretMask.h"
#include "TargetFile.h"
#include "TerminalProgress.h"
#include "TerminationSignals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <utility>

namespace tarvo {

namespace {

constexpr int kDone = 0;  // the help and the history, printed

QString noConnection() { return PostCommand::tr("Não foi possível conectar ao banco de dados."); }
QString badConninfoText() {
  return PostCommand::tr("Não foi possível conectar ao banco de dados: o texto de conexão (--conninfo) é inválido.");
}

// The deployment settings, or the connection string alone: user and password of the settings
// would override it.
DeploymentSettings connectionSettings(const QString& conninfo, const QString& odbc) {
  DeploymentSettings settings = DeploymentSettings::load();
  if (conninfo.isEmpty() && odbc.isEmpty()) return settings;
  settings.server = conninfo;
  settings.odbc = odbc;
  settings.user.clear();
  settings.password.clear();
  return settings;
}

// The path with its folder's links resolved, and the file's own link when there is one.
QString resolvedPath(const QString& path) {
  QFileInfo file(path);
  // A link to a file not made yet names the file it will be.
  for (int hops = 0; file.isSymLink() && !file.exists() && hops < 40; ++hops) file = QFileInfo(file.symLinkTarget());
  if (file.exists()) return file.canonicalFilePath();
  const QString folder = file.absoluteDir().canonicalPath();
  return (folder.isEmpty() ? file.absolutePath() : folder) + u'/' + file.fileName();
}

// One file for both paths: the same resolved name, or the same inode (a hard link).
bool sameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  if (resolvedPath(a) == resolvedPath(b)) return true;
  struct stat sa {
  }, sb{};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

PostCommand::PostCommand(PostCommandOptions options, std::FILE* out, std::FILE* err)
    : o_(std::move(options)), out_(out), err_(err), summary_(o_) {}

bool PostCommand::print(std::FILE* to, const QString& text) {
  const bool written = std::fputs(text.toUtf8().constData(), to) >= 0 && std::fputc('\n', to) != EOF;
  return std::fflush(to) == 0 && written && !std::ferror(to);
}

// The summary is what a scheduler reads: one that did not reach stdout fails the command.
// The run record keeps the outcome all the same.
int PostCommand::outputChecked(bool written, int exitCode) {
  if (written) return exitCode;
  const int error = errno;
  print(err_, tr("tarvo-post: não foi possível escrever na saída padrão: %1")
                  .arg(QString::fromLocal8Bit(std::strerror(error))));
  return PostingOutcomeTable::failed().exitCode;
}

int PostCommand::run() {
  startedMs_ = QDateTime::currentMSecsSinceEpoch();
  if (o_.action == PostCommandOptions::Action::Help || o_.action == PostCommandOptions::Action::Version) {
    const QString text = o_.action == PostCommandOptions::Action::Help ? PostCommandOptions::helpText()
                                                                       : PostCommandOptions::versionText();
    return outputChecked(print(out_, text), kDone);
  }
  if (const int early = checkBeforeConnecting(); early >= 0) return early;
  DeploymentSettings settings = connectionSettings(o_.conninfo, o_.odbc);
  TDataModule_Library module(QString(), settings);
  Database& db = module.Database1;
  if (const int failed = connect(db); failed >= 0) return failed;
  // Connected and in the role: no password is needed any more.
  module.forgetSecrets();
  settings.wipe();
  SecretMask::wipe(o_.conninfo);
  SecretMask::wipe(o_.odbc);
  try {
    if (o_.action == PostCommandOptions::Action::History) return printHistory(db);
    if (o_.action == PostCommandOptions::Action::Undo) return runUndo(module);
    return runPosting(module);
  } catch (const std::exception& e) {
    return fail(&db, e);
  }
}

int PostCommand::checkBeforeConnecting() {
  if (o_.action != PostCommandOptions::Action::Run) return -1;
  const QString badFile = checkOutputFiles();
  if (!badFile.isEmpty()) return refuse(badFile);
  // Known before anything runs: a report that would come out as boxes is not written.
  if (!o_.findingsPdf.isEmpty()) {
    if (const QString fonts = InconsistencyReport::fontProblem(); !fonts.isEmpty()) return failWith(fonts, QString());
  }
  return -1;
}

// Runs the ERP's session set-up: SET ROLE, NLS parameters, company.
int PostCommand::connect(Database& db) {
  try {
    db.open();
  } catch (const DatabaseError& e) {
    if (db.connected()) return fail(&db, e);  // the session's set-up failed, on a connection
    return failWith(badConninfo() ? badConninfoText() : noConnection(), QString::fromStdString(e.primary()).trimmed());
  } catch (const std::exception& e) {
    return fail(&db, e);
  }
  return -1;
}

bool PostCommand::badConninfo() const {
  if (o_.conninfo.isEmpty()) return false;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(o_.conninfo.toUtf8().constData(), &error);
  PQconninfoFree(options);
  PQfreemem(error);
  return options == nullptr;
}

QString PostCommand::checkOutputFiles() const {
  const std::pair<const char*, QString> files[] = {
      {"--findings-pdf", o_.findingsPdf}, {"--findings-csv", o_.findingsCsv}, {"--preview-csv", o_.previewCsv}};
  for (const auto& [option, path] : files) {
    if (path.isEmpty()) continue;
    if (const QString refused = TargetFile::refusal(path); !refused.isEmpty()) return refused;
  }
  // Two spellings of one file, or a link to it: the second write would replace the first.
  for (size_t i = 0; i < std::size(files); ++i)
    for (size_t j = i + 1; j < std::size(files); ++j)
      if (sameFile(files[i].second, files[j].second))
        return tr("%1 e %2 não podem ser o mesmo arquivo.")
            .arg(QLatin1String(files[i].first), QLatin1String(files[j].first));
  return {};
}

int PostCommand::runPosting(TDataModule_Library& module) {
  TerminalProgress progress(err_, o_.progress || (!o_.quiet && TerminalProgress::shownByDefault(err_)));
  PostRun run(o_, module, progress);
  try {
    return report(run.run());
  } catch (const std::exception& e) {
    summary_.take(run.known());
    return fail(&module.Database1, e);
  }
}

int PostCommand::runUndo(TDataModule_Library& module) {
  TerminalProgress progress(err_);
  PostUndo undo(o_, module, progress);
  try {
    return report(undo.run());
  } catch (const std::exception& e) {
    summary_.take(undo.known());
    return fail(&module.Database1, e);
  }
}

int PostCommand::report(const PostOutcome& outcome) {
  if (!outcome.result && !outcome.undo) return refuse(outcome.message);  // the selection, before anything ran
  // A run that did not do what it was asked says why on stderr, with or without the progress,
  // unless a notice of the run said it already (the guard refuses quietly; a stop's viewer
  // and a cancel's notice are among the progress; an undo's refusals and stops are its notices).
  if (!outcome.undo && outcome.row->exitCode != 0 && !outcome.message.isEmpty()) {
    const QStringList lines = outcome.message.split(u'\n', Qt::SkipEmptyParts);
    if (!std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return outcome.told.contains(l); }))
      print(err_, QStringLiteral("tarvo-post: ") + outcome.message);
  }
  if (outcome.lateSignal && !o_.quiet)
    print(err_, tr("tarvo-post: %1 recebido quando não havia mais o que cancelar; o resultado é o que o "
                   "banco de dados registrou.")
                    .arg(TerminationSignals::name(outcome.lateSignal)));
  // A file that was not written fails the command whatever the run did (the table says how);
  // the outcome still says what the database holds.
  for (const QString& e : outcome.fileErrors) print(err_, QStringLiteral("tarvo-post: ") + e);
  summary_.take(outcome);
  return summary(QString::fromLatin1(outcome.row->name), outcome.exitCode(),
                 outcome.fileErrors.isEmpty() ? outcome.message : outcome.fileErrors.join(QStringLiteral(" ")));
}

int PostCommand::printHistory(Database& db) {
  const QList<PostingRunRecord::HistoryEntry> runs = PostingRunRecord::history(db, o_.history);
  return outputChecked(
      print(out_,
            o_.json ? QString::fromUtf8(QJsonDocument(PostingRunHistoryText::json(runs)).toJson(QJsonDocument::Compact))
                    : PostingRunHistoryText::text(runs)),
      kDone);
}

int PostCommand::refuse(const QString& message) {
  print(err_, QStringLiteral("tarvo-post: ") + message);
  const PostingOutcomeTable::Row& row = PostingOutcomeTable::refused();
  if (summarised()) return summary(QString::fromLatin1(row.name), row.exitCode, message);
  return row.exitCode;
}

int PostCommand::fail(Database* db, const std::exception& e) {
  const QString technical = QString::fromUtf8(e.what()).trimmed();
  // The error lookup reads every 57014 as a cancel; one the command did not ask for is the server's.
  QString shown = PostingPipeline::serverCancelMessage(e);
  if (shown.isEmpty() && db && db->connected()) {
    try {
      shown = ErrorMessageLookup::message(*db, technical);
    } catch (const std::exception&) {
      // No message from the database (connection lost): the technical text's first line.
    }
  }
  if (shown.isEmpty()) shown = technical.section(u'\n', 0, 0);
  return failWith(shown, technical);
}

int PostCommand::failWith(const QString& shownMessage, const QString& technicalText) {
  // stderr and the JSON line end up in logs (the cron line appends them to one).
  const QString message = SecretMask::masked(shownMessage);
  const QString technical = SecretMask::masked(technicalText);
  print(err_, QStringLiteral("tarvo-post: ") + message);
  if (!technical.isEmpty() && technical != message) print(err_, tr("tarvo-post: informações técnicas: ") + technical);
  const PostingOutcomeTable::Row& row = PostingOutcomeTable::failed();
  if (summarised()) {
    if (!technical.isEmpty()) summary_.setTechnical(technical);
    return summary(QString::fromLatin1(row.name), row.exitCode, message);
  }
  return row.exitCode;
}

int PostCommand::summary(const QString& outcome, int exitCode, const QString& message) {
  if (o_.quiet && !o_.json) return exitCode;  // the errors went to stderr; the record keeps the rest
  return outputChecked(
      summary_.print(out_, outcome, exitCode, message, QDateTime::currentMSecsSinceEpoch() - startedMs_), exitCode);
}

}
