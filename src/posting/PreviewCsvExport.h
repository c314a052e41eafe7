#pragma once
#include <QString>

class QIODevice;

namespace tarvo {

class PostingPreview;

// The preview's totals per account as a CSV file, as the findings file is written
// (TableCsvExport), with the columns of GeneratedEntryTotals::accountColumns(). A preview
// without its tables is refused. Failures raise std::runtime_error with a message in
// Portuguese naming the file.
class PreviewCsvExport {
public:
  // Written beside its target and renamed into place when complete (TargetFile): a target
  // that is not a regular file is refused before anything is written. Returns the rows.
  static int write(const PostingPreview& preview, const QString& path);
  static int write(const PostingPreview& preview, QIODevice& out);
};

}
