#pragma once
#include <libpq-fe.h>
#include <memory>

namespace tarvo {

// A libpq result that frees itself.
struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

}
