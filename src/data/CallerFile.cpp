#include "CallerFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvo {

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why st is not a regular file; empty when it is.
QString notRegular(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return QStringLiteral("é um link simbólico");
  if (S_ISDIR(st.st_mode)) return QStringLiteral("é uma pasta, não um arquivo");
  if (!S_ISREG(st.st_mode)) return QStringLiteral("não é um arquivo comum (é um dispositivo, uma fila ou um soquete)");
  return {};
}

// Why st cannot be the caller's file; empty when it can.
QString notTheCallers(const struct stat& st) {
  if (const QString why = notRegular(st); !why.isEmpty()) return why;
  if (st.st_uid != ::geteuid()) return QStringLiteral("pertence a outro usuário");
  return {};
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens what `before` described and checks that it is still that file.
CallerFile::Opened openChecked(const QByteArray& name, int flags, const struct stat& before) {
  CallerFile::Opened f;
  f.fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC);
  if (f.fd < 0) {
    f.why = errno == ELOOP ? QStringLiteral("é um link simbólico") : errnoText(errno);
    return f;
  }
  if (::fstat(f.fd, &f.st) != 0 || !sameFile(f.st, before)) {
    f.why = QStringLiteral("foi trocado enquanto era aberto");
    CallerFile::close(f);
    return f;
  }
  if (const QString why = (flags & O_ACCMODE) == O_RDONLY ? notRegular(f.st) : notTheCallers(f.st); !why.isEmpty()) {
    f.why = why;
    CallerFile::close(f);
    return f;
  }
  ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
  return f;
}

}

CallerFile::Opened CallerFile::forAppend(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  Opened f;
  // O_EXCL never follows a link, not even a dangling one.
  f.fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (f.fd >= 0) {
    f.created = true;
    ::fstat(f.fd, &f.st);
    return f;
  }
  if (errno != EEXIST) {
    f.why = errnoText(errno);
    return f;
  }
  // Looked at before it is opened: a device or a fifo is never opened at all.
  struct stat before {};
  if (::lstat(name.constData(), &before) != 0) {
    f.why = errnoText(errno);
    return f;
  }
  if (const QString why = notTheCallers(before); !why.isEmpty()) {
    f.why = why;
    return f;
  }
  return openChecked(name, O_WRONLY | O_APPEND | O_NOFOLLOW, before);
}

CallerFile::Opened CallerFile::forReading(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  Opened f;
  struct stat before {};
  if (::stat(name.constData(), &before) != 0) {
    f.why = errnoText(errno);
    return f;
  }
  if (const QString why = notRegular(before); !why.isEmpty()) {
    f.why = why;
    return f;
  }
  // The owner is judged by the caller, who says why in its own words; here only the kind.
  return openChecked(name, O_RDONLY, before);
}

void CallerFile::close(Opened& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

QString CallerFile::modeText(mode_t mode) { return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0')); }

}
