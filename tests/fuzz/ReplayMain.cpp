// Replays a fuzz target's corpus and crash reproducers as an ordinary test: every file of
// the folders given is run once through the target (no fuzzing, no clang needed).
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const QDir dir(QString::fromLocal8Bit(argv[i]));
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
      QFile file(entry.filePath());
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(entry.filePath()));
        return 1;
      }
      const QByteArray bytes = file.readAll();
      // Exactly as many bytes as the input has (QByteArray keeps a terminating zero), so
      // that a sanitizer sees a read past the end, as it does under libFuzzer.
      const auto exact = std::make_unique<uint8_t[]>(size_t(bytes.size()));
      std::memcpy(exact.get(), bytes.constData(), size_t(bytes.size()));
      LLVMFuzzerTestOneInput(exact.get(), size_t(bytes.size()));
      ++files;
    }
  }
  std::printf("%d inputs replayed\n", files);
  return files > 0 ? 0 : 1;  // an empty corpus is a mistake, not a pass
}
