#pragma once
#include <libpq-fe.h>

namespace tarvo {

class TDataModule_Library;

// Makes Database1 share the host's open connection and take over the host's parameters:
// close data sets and the connection, adopt, read (and delete) the hand-over rows, drop,
// replace the parameter list, adopt again, select the language. Nothing is guarded:
// a failure propagates and what was done before it stays done.
void HandOverConnection(TDataModule_Library& module, PGconn* handle);

// "LANGUAGE" as an integer; 1 when missing, empty or not an integer.
int LanguageFromParameter(const class ParameterList& params);

}
