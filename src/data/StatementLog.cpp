#include "StatementLog.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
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

// The log holds bound values, that is business data: only its owner may read it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}

StatementLog& StatementLog::instance() {
  static StatementLog log;
  return log;
}

StatementLog::StatementLog() : filePath_(qEnvironmentVariable("TARVO_SQL_LOG")) {}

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
  if (!filePath_.isEmpty()) {
    QFile file(filePath_);
    if (file.open(QIODevice::Append | QIODevice::Text, kOwnerOnly)) {
      // A file that existed before is narrowed too, once.
      if (!permissionsChecked_) file.setPermissions(kOwnerOnly);
      permissionsChecked_ = true;
      QTextStream(&file) << formatEntry(entry);
    }
  }
  if (capturing_) captured_.push_back(std::move(entry));
}

}
