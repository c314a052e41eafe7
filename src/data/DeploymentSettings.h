#pragma once
#include <QString>
#include <stdexcept>

namespace tarvo {

// Where the library's own connection comes from when it has to open one: the server
// (SERVER NAME: a libpq service name, or a conninfo string / URI), the database user and
// password, and the password that enables the role TARVO_USER. Never in the code and
// never logged. Read from an ini file named by TARVO_SETTINGS:
//   [database]
//   server=tarvo
//   user=tarvo_demo
//   password=...
//   role_password=...
// then overridden by the environment: TARVO_DB_SERVER, TARVO_DB_USER, TARVO_DB_PASSWORD,
// TARVO_ROLE_PASSWORD. Whatever stays empty is left to libpq's PG* environment.
// odbc= (TARVO_DB_ODBC), an ODBC connection string, makes the connection go through ODBC
// instead (server is then not used; user and password are added as UID and PWD unless the
// string has them).
// The file is held to the rules libpq applies to ~/.pgpass: a regular file of the caller's
// that no one else can change, nor read when it holds a password; a file named that cannot
// be used is a problem the connection reports before it starts.
// A setting the library's own connection needs is missing or unusable. The text (Brazilian
// Portuguese) names the setting and never holds its value.
class DeploymentSettingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct DeploymentSettings {
  QString server;
  QString odbc;
  QString user;
  QString password;
  QString rolePassword;
  // Why the file named by TARVO_SETTINGS was not used (pt-BR, naming it); empty when it was
  // or when none is named. Its values are then left out.
  QString problem;

  // Never throws: inside the host the library needs no settings of its own.
  static DeploymentSettings load();
  // Overwrites the values once the connection no longer needs them.
  void wipe();

  static constexpr int kRolePasswordMaxLength = 30;
  static bool reservedWord(const QString& word);

  // The role password as "SET ROLE TARVO_USER IDENTIFIED BY" takes it: an Oracle password
  // written unquoted, which follows the rules of a name (a letter, then letters, digits,
  // _ $ #; at most 30; not a reserved word). DeploymentSettingError when it is missing or
  // breaks one, which would leave the statement incomplete, change it or fail on Oracle;
  // the message never holds the value.
  static QString checkedRolePassword(const QString& rolePassword);
};

}
