#pragma once

namespace tarvo {

class TDataModule_Library;

// Makes Database1 share the host's open connection and take over the host's parameters:
// close data sets and the connection, adopt, read (and delete) the hand-over rows, drop,
// replace the parameter list, adopt again, select the language. Nothing is guarded:
// a failure propagates and what was done before it stays done.
// The handle is a PGconn* or an ODBC connection handle (SQLHDBC). Which one it is must be
// known before the rows can be read through it: the ODBC driver manager knows the handles
// it gave out (and answers SQL_INVALID_HANDLE for any other pointer, without reading it), so
// a handle it does not know is a PGconn*. The row DRIVER (ODBC or LIBPQ) then states what the
// host handed over; a handle that is not what it states is refused (ConnectionUnavailable)
// before anything else runs on it. Without the row, either is taken.
void HandOverConnection(TDataModule_Library& module, void* handle);

// "LANGUAGE" as an integer; 1 when missing, empty or not an integer.
int LanguageFromParameter(const class ParameterList& params);

}
