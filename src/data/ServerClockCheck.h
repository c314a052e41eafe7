#pragma once
#include <QDateTime>

namespace tarvo {

// The rule that guards a modal posting window: the server's clock may differ from the
// workstation's by up to 3 hours (0.125 day) either way, that difference included.
class ServerClockCheck {
public:
  static constexpr qint64 kMaxSkewMs = 3LL * 60 * 60 * 1000;
  static bool tooFarApart(const QDateTime& server, const QDateTime& local);
};

}
