#pragma once
#include <string>

// Command line of the demo hosts.
struct HostOptions {
  std::string conninfo;        // libpq conninfo; empty: the PG* environment
  std::string odbc;            // an ODBC connection string: the session goes through ODBC
  std::string library;         // path of libtarvoctb.so
  std::string language = "1";  // LANGUAGE hand-over row
  std::string defaultCompany;  // DEFAULT COMPANY hand-over row; empty: not written
  bool modal = true;
  int windows = 1;         // how many posting windows to open
  std::string screenshot;  // tarvo-host-qt: save the screen to this PNG and close
  bool help = false;
  std::string error;  // set when the command line is wrong
};

HostOptions parseHostOptions(int argc, char** argv);
const char* hostUsage();
