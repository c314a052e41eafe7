#pragma once
#include <stdexcept>

namespace tarvo {

// There is no connection to run on: the host passed no handle, or the connection object
// is gone (released with the library) or was never created.
class ConnectionUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}
