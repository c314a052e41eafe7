#include "CheckedDevice.h"

#include <QCoreApplication>

namespace tarvo {

namespace {

constexpr qsizetype kBlock = 256 * 1024;

}

CheckedDevice::CheckedDevice(QIODevice& target) : target_(target) {
  QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// What was never finished is dropped: its owner has failed on the way.
CheckedDevice::~CheckedDevice() = default;

qint64 CheckedDevice::writeData(const char* data, qint64 size) {
  if (!failure_.isEmpty()) return -1;  // nothing after a hole
  gathered_.append(data, size);
  if (gathered_.size() >= kBlock && !finish()) return -1;
  return size;
}

bool CheckedDevice::finish() {
  // A file on a full disk takes part of a write without an error; asked for the rest, it
  // fails and says why.
  for (qsizetype done = 0; failure_.isEmpty() && done < gathered_.size();) {
    const qint64 n = target_.write(gathered_.constData() + done, gathered_.size() - done);
    if (n > 0) {
      done += n;
      continue;
    }
    failure_ = target_.errorString();
    if (failure_.isEmpty()) failure_ = QCoreApplication::translate("CheckedDevice", "gravação incompleta");
    setErrorString(failure_);
  }
  gathered_.clear();
  return failure_.isEmpty();
}

void CheckedDevice::close() {
  finish();
  QIODevice::close();
}

}
