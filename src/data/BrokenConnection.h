#pragma once
#include "DatabaseError.h"

namespace tarvo {

// The connection to the server is gone (SQLSTATE class 08). The text says so in
// Portuguese; libpq's own words follow as the detail.
class BrokenConnection : public DatabaseError {
public:
  explicit BrokenConnection(const std::string& libpqMessage);
  bool connectionBroken() const noexcept override { return true; }
};

}
