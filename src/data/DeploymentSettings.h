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
// A setting the library's own connection needs is missing or unusable. The text (Brazilian
// Portuguese) names the setting and never holds its value.
class DeploymentSettingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct DeploymentSettings {
  QString server;
  QString user;
  QString password;
  QString rolePassword;

  static DeploymentSettings load();

  // The role password as "SET ROLE TARVO_USER IDENTIFIED BY" takes it: an Oracle password
  // written unquoted (letters, digits, _ $ #). DeploymentSettingError when it is missing or
  // holds anything else, which would leave the statement incomplete or change it.
  static QString checkedRolePassword(const QString& rolePassword);
};

}
