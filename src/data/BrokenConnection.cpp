#include "BrokenConnection.h"

namespace tarvo {

namespace {

std::string trimmedLibpq(std::string m) {
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

}

BrokenConnection::BrokenConnection(const std::string& libpqMessage)
    : DatabaseError("A conexão com o servidor de banco de dados foi perdida.", "08006", trimmedLibpq(libpqMessage)) {}

}
