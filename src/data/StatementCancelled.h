#pragma once
#include "DatabaseError.h"

namespace tarvo {

// A statement that a StatementWait cancelled (SQLSTATE 57014): the server aborted it at our
// request, or it was never sent because the cancel came first. Either way nothing of it
// stayed: a block it belonged to was undone as well. A cancel the server received after
// the statement had ended is no cancel: the statement's own result comes back.
class StatementCancelled : public DatabaseError {
public:
  static constexpr const char* kSqlState = "57014";
  // The server's own words when it aborted the statement.
  explicit StatementCancelled(const std::string& serverMessage) : DatabaseError(serverMessage, kSqlState) {}
  // The statement was not sent.
  StatementCancelled()
      : DatabaseError("A instrução não foi enviada ao servidor: o processamento foi cancelado.", kSqlState) {}
};

}
