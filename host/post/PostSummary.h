#pragma once
#include <QCoreApplication>
#include "PostCommandOptions.h"

#include <QJsonObject>
#include <QString>
#include <cstdio>

namespace tarvo {

struct PostOutcome;

// The summary of a run of tarvo-post on stdout: one JSON line (--json) or the lines a person
// reads. Its fields are known from the start (null until the run tells them).
class PostSummary {
  Q_DECLARE_TR_FUNCTIONS(PostSummary)

public:
  explicit PostSummary(const PostCommandOptions& options);

  // What the run told: its record, the pipeline's counts and times, the preview, the files.
  void take(const PostOutcome& outcome);
  void setTechnical(const QString& technical);
  // Ends it with the outcome and prints it; elapsedMs stands for a run that did not time itself.
  // False when it did not get out whole.
  bool print(std::FILE* out, const QString& outcome, int exitCode, const QString& message, qint64 elapsedMs);

private:
  void takeResult(const PostOutcome& outcome);
  void takeUndo(const PostOutcome& outcome);
  bool printText(std::FILE* out, const QString& outcome) const;

  bool json_;
  QJsonObject fields_;
};

}
