#pragma once
#include <QString>
#include <sys/stat.h>

namespace tarvo {

// Files opened for the caller by name from the environment (the statement log, the
// deployment settings), as libpq opens ~/.pgpass: whoever else can write in the folder or
// made the name must not turn them into a way to reach another user's file, to block the
// program or to plant settings. Descriptors are closed on exec.
class CallerFile {
public:
  struct Opened {
    int fd = -1;           // -1: refused, see why
    bool created = false;  // made by this call (mode 0600, narrowed by the umask)
    struct stat st {};
    QString why;  // pt-BR, after the file's name: "é um link simbólico", ...
  };

  // For appending: a link is never followed; an existing file must be a regular file
  // owned by the caller, whose mode is left as it is; a missing one is created 0600.
  static Opened forAppend(const QString& path);
  // For reading: a link is followed, but what it ends on must be a regular file; a fifo or
  // a device is never opened, so nothing blocks.
  static Opened forReading(const QString& path);

  static void close(Opened& file);
  // "0644"
  static QString modeText(mode_t mode);
};

}
