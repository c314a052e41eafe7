#pragma once
#include "PostingRunRecord.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace tarvo {

// The history of the run record as the batch command prints it (--history): one line per run
// for a person, or one JSON array for a script. A run whose session died is told by what that
// means for its kind (a posting's outcome is unknown, a simulation's work is always undone).
class PostingRunHistoryText {
  Q_DECLARE_TR_FUNCTIONS(PostingRunHistoryText)

public:
  using Entries = QList<PostingRunRecord::HistoryEntry>;

  // One line per run, newest first; a sentence when there is none.
  static QString text(const Entries& runs);
  static QJsonArray json(const Entries& runs);

  // What a user reads of a run: its message, or for an interrupted one what that means.
  static QString message(const PostingRunRecord::HistoryEntry& run);

private:
  static QString line(const PostingRunRecord::HistoryEntry& run);
};

}
