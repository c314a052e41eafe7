#pragma once
#include <stdexcept>

namespace tarvo {

// A statement names a parameter that was given no value; nothing was sent to the server.
class UnboundParameter : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}
