#pragma once
#include <QString>
#include <stdexcept>
#include <string>

namespace tarvo {

// A statement the server rejected, or a connection to it that failed: the server's own
// words. what() is the text users and the error-message lookup see: the server's primary
// message, then "DETAIL: ..." / "HINT: ..." lines when the server sent them, then a last
// line "SQLSTATE: xxxxx". The pieces stay available on their own.
class DatabaseError : public std::runtime_error {
public:
  DatabaseError(const std::string& primary, const std::string& sqlstate, const std::string& detail = {},
                const std::string& hint = {}, const std::string& constraint = {});
  const std::string& primary() const noexcept { return primary_; }
  const std::string& sqlstate() const noexcept { return sqlstate_; }
  const std::string& detail() const noexcept { return detail_; }
  const std::string& constraintName() const noexcept { return constraint_; }
  QString message() const { return QString::fromUtf8(what()); }
  virtual bool connectionBroken() const noexcept { return false; }

private:
  std::string primary_, sqlstate_, detail_, hint_, constraint_;
};

}
