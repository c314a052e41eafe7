#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace tarvo {

// Gathers writes in large blocks and passes them on to a target device, remembering the
// first that failed or fell short with the target's reason: for writers that do not look at
// what a write returns (Qt's PDF engine) and for files, which take part of a write on a full
// disk without an error and, buffered, lose the reason of a failed flush. Give it an
// unbuffered target.
class CheckedDevice : public QIODevice {
public:
  explicit CheckedDevice(QIODevice& target);
  ~CheckedDevice() override;

  // Writes out what is gathered; false when any write failed (failure() says why).
  bool finish();
  // Why a write failed (the target's reason); empty while none has.
  const QString& failure() const { return failure_; }
  void close() override;  // finishes first

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

private:
  QIODevice& target_;
  QByteArray gathered_;
  QString failure_;
};

}
