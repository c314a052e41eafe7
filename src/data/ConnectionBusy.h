#pragma once
#include "DataLayerError.h"

namespace tarvo {

// A statement attempted on a connection while another one is in flight on it (a timer or
// another window acting while a long statement waits with the event loop turning), or the
// connection's handle changed meanwhile. Refused before anything is sent.
class ConnectionBusy : public DataLayerError {
public:
  using DataLayerError::DataLayerError;
};

}
