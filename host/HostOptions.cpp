#include "HostOptions.h"

#include <cstdlib>
#include <cstring>

#ifndef TARVO_DEFAULT_LIBRARY
#define TARVO_DEFAULT_LIBRARY "libtarvoctb.so"
#endif

const char* hostUsage() {
  return "usage: tarvo-host [--conninfo STR | --odbc STR] [--library PATH] [--language N]\n"
         "                  [--company CODE] [--non-modal] [--windows N] [--screenshot FILE.png]\n"
         "Connects with libpq (PG* environment unless --conninfo) or through ODBC (--odbc, a\n"
         "connection string), writes the hand-over rows,\n"
         "loads the library and opens \"Processar Contabilização\".\n";
}

HostOptions parseHostOptions(int argc, char** argv) {
  HostOptions o;
  o.library = TARVO_DEFAULT_LIBRARY;
  if (const char* lib = std::getenv("TARVO_LIBRARY")) o.library = lib;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        o.error = "missing value after " + a;
        return;
      }
      out = argv[++i];
    };
    if (a == "--conninfo")
      value(o.conninfo);
    else if (a == "--odbc")
      value(o.odbc);
    else if (a == "--library")
      value(o.library);
    else if (a == "--language")
      value(o.language);
    else if (a == "--company")
      value(o.defaultCompany);
    else if (a == "--non-modal")
      o.modal = false;
    else if (a == "--screenshot")
      value(o.screenshot);
    else if (a == "--windows") {
      std::string n;
      value(n);
      o.windows = std::atoi(n.c_str());
      if (o.windows < 1) o.error = "--windows takes a positive number";
    } else if (a == "--help" || a == "-h")
      o.help = true;
    else
      o.error = "unknown option " + a;
    if (!o.error.empty()) break;
  }
  return o;
}
