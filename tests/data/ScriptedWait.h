#pragma once
#include "StatementWait.h"

#include <functional>
#include <poll.h>

namespace tarvo::test {

// A wait as a caller writes one: polls the socket, and lets the test act each time it
// would block.
class ScriptedWait : public StatementWait {
public:
  std::function<void(StatementInFlight&)> onWait;
  bool cancelAsked = false;
  int waits = 0;

  void wait(StatementInFlight& s) override {
    while (!s.poll()) {
      ++waits;
      if (onWait) onWait(s);
      pollfd p{s.socket(), POLLIN, 0};
      ::poll(&p, 1, 20);
    }
  }
  bool cancelRequested() const override { return cancelAsked; }
};

}
