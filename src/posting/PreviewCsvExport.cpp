#include "PreviewCsvExport.h"

#include "GeneratedEntryTotals.h"
#include "PostingPreview.h"
#include "TableCsvExport.h"
#include "TargetFile.h"

#include <stdexcept>

namespace tarvo {

int PreviewCsvExport::write(const PostingPreview& preview, QIODevice& out) {
  if (!preview.hasTables()) throw std::runtime_error("A prévia não tem os totais por conta.");
  return TableCsvExport::write(preview.accounts(), GeneratedEntryTotals::accountColumns(), out);
}

int PreviewCsvExport::write(const PostingPreview& preview, const QString& path) {
  int written = 0;
  TargetFile::write(path, [&](QIODevice& out) { written = write(preview, out); });
  return written;
}

}
