#include "DatabaseError.h"

namespace tarvo {

namespace {

std::string composeWhat(const std::string& primary, const std::string& sqlstate, const std::string& detail,
                        const std::string& hint) {
  std::string text = primary;
  if (!detail.empty()) text += "\nDETAIL: " + detail;
  if (!hint.empty()) text += "\nHINT: " + hint;
  if (!sqlstate.empty()) text += "\nSQLSTATE: " + sqlstate;
  return text;
}

}

DatabaseError::DatabaseError(const std::string& primary, const std::string& sqlstate, const std::string& detail,
                             const std::string& hint, const std::string& constraint)
    : std::runtime_error(composeWhat(primary, sqlstate, detail, hint)),
      primary_(primary),
      sqlstate_(sqlstate),
      detail_(detail),
      hint_(hint),
      constraint_(constraint) {}

}
