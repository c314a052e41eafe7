#include "ServerClockCheck.h"

#include <cstdlib>

namespace tarvo {

bool ServerClockCheck::tooFarApart(const QDateTime& server, const QDateTime& local) {
  return std::llabs(local.msecsTo(server)) > kMaxSkewMs;
}

}
