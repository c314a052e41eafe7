#pragma once
#include <stdexcept>

namespace tarvo {

// Text that cannot cross the connection: its client encoding is one we cannot convert, or
// a character has no form in it. Nothing was sent.
class EncodingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}
