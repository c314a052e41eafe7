#include "TargetFile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <QFile>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {

// A link someone else left in a folder everyone can write to (sticky, as /tmp) would lead
// the write into a file of theirs choosing: refused as the kernel's protected_symlinks
// refuses it, for machines where that is off.
bool plantedLink(const QString& path) {
  struct stat link {
  }, folder{};
  if (::lstat(QFile::encodeName(path).constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  const QString dir = QFileInfo(path).absolutePath();
  if (::stat(QFile::encodeName(dir).constData(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

}

QString TargetFile::refusal(const QString& path) {
  if (path.isEmpty()) return tr("Nenhum arquivo foi informado.");
  if (plantedLink(path))
    return tr("Não é possível gravar \"%1\": é um link simbólico de outro usuário numa pasta que todos podem "
              "alterar.")
        .arg(path);
  const QFileInfo target(path);  // follows a symbolic link, as the rename replaces its target
  if (target.isDir()) return tr("\"%1\" é uma pasta, não um arquivo.").arg(path);
  // A device or a fifo would be replaced by a regular file, or a reader would get half a file.
  if (target.exists() && !target.isFile())
    return tr("Não é possível gravar \"%1\": já existe e não é um arquivo comum (é um dispositivo, "
              "uma fila ou um soquete).")
        .arg(path);
  const QFileInfo folder(target.absolutePath());
  if (!folder.isDir() || !folder.isWritable())
    return tr("Não é possível gravar \"%1\": a pasta não existe ou não permite gravação.").arg(path);
  return {};
}

QString TargetFile::failure(const QString& path, const QString& reason) {
  return tr("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason);
}

TargetFile::TargetFile(const QString& path) : path_(path), file_(path) {
  const QString refused = refusal(path);
  if (!refused.isEmpty()) throw std::runtime_error(refused.toStdString());
  // Unbuffered: CheckedDevice gathers the writes, and an unbuffered file reports why one failed.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw std::runtime_error(failure(path_, file_.errorString()).toStdString());
}

void TargetFile::write(const QString& path, const std::function<void(QIODevice&)>& writeTo) {
  TargetFile file(path);
  try {
    writeTo(file.device());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(failure(path, QString::fromUtf8(e.what())).toStdString());
  }
  file.commit();
}

void TargetFile::discard(const QString& reason) {
  file_.cancelWriting();
  file_.commit();  // after cancelWriting: removes the file beside the target, renames nothing
  throw std::runtime_error(failure(path_, reason).toStdString());
}

void TargetFile::commit() {
  if (!checked_.finish()) discard(checked_.failure());
  // QSaveFile's commit renames even when its last flush failed (Qt 6.4): the flush and the
  // sync to the disk are checked here first.
  if (!file_.flush()) discard(file_.errorString());
  if (::fsync(file_.handle()) != 0) discard(QString::fromLocal8Bit(std::strerror(errno)));
  if (!file_.commit()) throw std::runtime_error(failure(path_, file_.errorString()).toStdString());
}

}
