#pragma once
#include "CheckedDevice.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>
#include <functional>

namespace tarvo {

// A file the library writes for someone to read later (findings as CSV, the report as
// PDF): written beside its target and renamed over it only when complete and flushed, so
// that a reader never finds it half written and a failure leaves the target as it was.
// Only a regular file is ever replaced: a folder, a device, a fifo or a socket standing at
// the target is refused before anything is written, and so is a link that another user left
// in a folder everyone can write to (/tmp). A new file gets the mode the umask leaves of
// 0666; an existing one keeps its mode. Failures raise std::runtime_error with
// a message in the user's language naming the file.
class TargetFile {
  Q_DECLARE_TR_FUNCTIONS(TargetFile)

public:
  // Why nothing may be written to `path`; empty when it may.
  static QString refusal(const QString& path);
  // "Não foi possível gravar o arquivo "path": reason"
  static QString failure(const QString& path, const QString& reason);

  // The whole file through `writeTo` on the device, committed when it returns: the
  // std::runtime_error of a failed write comes back naming the file, the target untouched.
  static void write(const QString& path, const std::function<void(QIODevice&)>& writeTo);

  // Checks the target and opens the file beside it.
  explicit TargetFile(const QString& path);
  // Dropped without commit() (a failure on the way), QSaveFile discards what was written.
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  QIODevice& device() { return checked_; }
  // Flushes to the disk and renames the file into place; throws when any write, the
  // flush or the rename failed (the target is then untouched).
  void commit();

private:
  [[noreturn]] void discard(const QString& reason);

  QString path_;
  QSaveFile file_;
  CheckedDevice checked_{file_};
};

}
