#pragma once
#include <stdexcept>
#include <string>

namespace tarvo {

// A selection of the posting window read while its list is closed (a new DBSync closes
// every list) or empty. Never read as 0: 0 means "all" to the database.
class SelectionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}
