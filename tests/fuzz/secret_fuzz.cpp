// Whatever a role password holds, neither the statement log's text nor the statement sent
// to the server contains any of it.
#include "DialectAdapter.h"
#include "FuzzCheck.h"

#include <cstdint>

using namespace tarvo;
using tarvo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the statement around the password is written.
  static const char* const prefixes[] = {"SET ROLE TARVO_USER IDENTIFIED BY ", "set role r identified by ",
                                         "SET ROLE R\nIDENTIFIED\nBY\n", "SET ROLE R IDENTIFIED /* x */ BY\t"};
  const QString prefix = QString::fromLatin1(prefixes[data[0] % 4]);
  const QString password = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QString statement = prefix + password;

  const qsizetype by = prefix.lastIndexOf(QLatin1String("BY"), -1, Qt::CaseInsensitive);
  const QString logged = DialectAdapter::maskSecrets(statement);
  check(logged == prefix.left(by + 2) + QStringLiteral(" ********"), "the logged text hides the whole password",
        statement);

  const AdaptedBatch batch = DialectAdapter().adapt(statement);
  const QString roleOnly = prefix.left(prefix.indexOf(QLatin1String("IDENTIFIED"), 0, Qt::CaseInsensitive)).trimmed();
  check(!batch.isBlock && batch.statements.size() == 1 && batch.statements[0].text == roleOnly,
        "the statement sent holds no password", statement);
  return 0;
}
