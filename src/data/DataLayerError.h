#pragma once
#include <stdexcept>

namespace tarvo {

// A programming error in the use of the data layer: an unknown field, opening a statement
// that returns no rows, changing parameters of a connected database. Never a condition of
// the server or the host at run time.
class DataLayerError : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

}
