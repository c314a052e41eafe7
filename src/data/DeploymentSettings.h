#pragma once
#include <QString>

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
struct DeploymentSettings {
  QString server;
  QString user;
  QString password;
  QString rolePassword;

  static DeploymentSettings load();
};

}
