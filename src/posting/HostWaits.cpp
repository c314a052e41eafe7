#include "HostWaits.h"

#include "ErrorMessageLookup.h"

namespace tarvo {

QString quietErrorMessage(Database& db, const QString& technical) {
  try {
    return ErrorMessageLookup::message(db, technical);
  } catch (...) {
    return {};
  }
}

}
