#pragma once
#include <QString>

namespace tarvo {

class Database;

// The message the database derives from a failure's text, for the user to read; the
// failure's own text stays the technical information. Used by the error dialog and by the
// batch command. A failure of the lookup itself propagates (no connection, say).
class ErrorMessageLookup {
public:
  static QString statement();
  // On the connection of the alias "Data_Base".
  static QString message(const QString& technical);
  static QString message(Database& db, const QString& technical);
};

}
