#include "StatementLog.h"

#include "CallerFile.h"
#include "SecretMask.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace tarvo {

namespace {

// Continuation lines of a multi-line outcome or value start with this, so that no reader
// takes them for statement lines or for entries of their own.
const QString kContinuation = QStringLiteral("--  | ");

QString withContinuations(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  return text.split(lineBreak).join(u'\n' + kContinuation);
}

// One entry: a header line with time, duration and outcome, the statement text, then one
// line per bound value.
QString formatEntry(const StatementLogEntry& e) {
  QString out = QStringLiteral("-- %1  %2 ms  %3\n")
                    .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                    .arg(e.milliseconds, 0, 'f', 3)
                    .arg(withContinuations(e.outcome));
  out += e.oracleText + u'\n';
  for (const QString& v : e.boundValues) out += QStringLiteral("--   :") + withContinuations(v) + u'\n';
  return out;
}

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}

StatementLog& StatementLog::instance() {
  static StatementLog log;
  return log;
}

StatementLog::StatementLog() : filePath_(qEnvironmentVariable("TARVO_SQL_LOG")) {}

void StatementLog::setFile(const QString& path) {
  std::lock_guard lock(mutex_);
  filePath_ = path;
  told_ = false;
}

void StatementLog::tellOnce(const QString& why) {
  if (told_) return;
  told_ = true;
  // The library's host sees it through its Qt message handler; the command on stderr.
  qWarning("%s", qPrintable(QStringLiteral("O log de instruções (TARVO_SQL_LOG) não está sendo gravado: \"%1\" %2.")
                                .arg(filePath_, why)));
}

void StatementLog::append(const StatementLogEntry& entry) {
  // Opened for each entry, so that a log rotated away is started again; the log holds bound
  // values, that is business data: a file it creates is its owner's only.
  CallerFile::Opened file = CallerFile::forAppend(filePath_);
  if (file.fd < 0) return tellOnce(file.why);
  if (!writeAll(file.fd, formatEntry(entry).toUtf8())) tellOnce(QString::fromLocal8Bit(std::strerror(errno)));
  CallerFile::close(file);
}

void StatementLog::startCapture() {
  std::lock_guard lock(mutex_);
  capturing_ = true;
  captured_.clear();
}

std::vector<StatementLogEntry> StatementLog::takeCaptured() {
  std::lock_guard lock(mutex_);
  capturing_ = false;
  return std::exchange(captured_, {});
}

std::vector<StatementLogEntry> StatementLog::captured() const {
  std::lock_guard lock(mutex_);
  return captured_;
}

bool StatementLog::enabled() const {
  std::lock_guard lock(mutex_);
  return capturing_ || !filePath_.isEmpty();
}

void StatementLog::record(StatementLogEntry entry) {
  std::lock_guard lock(mutex_);
  // Whatever the caller built, no password reaches a reader of the log.
  entry.oracleText = SecretMask::masked(entry.oracleText);
  entry.outcome = SecretMask::masked(entry.outcome);
  for (QString& v : entry.boundValues) v = SecretMask::masked(v);
  if (!filePath_.isEmpty()) append(entry);
  if (capturing_) captured_.push_back(std::move(entry));
}

}
