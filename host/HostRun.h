#pragma once
#include "HostOptions.h"

// What the ERP host does, in its order: connect, write the hand-over rows, load the
// library, DBSync, open the posting window(s), LibExit, unload. Returns the exit code.
int runHost(const HostOptions& options);
