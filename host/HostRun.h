#pragma once
#include "HostOptions.h"

#include <functional>

// What the ERP host does, in its order: connect, write the hand-over rows, load the
// library, DBSync, open the posting window(s), LibExit, unload. Returns the exit code.
// whileOpen, when given, runs after the windows are opened non-modally, instead of the
// library's event loop.
int runHost(const HostOptions& options, const std::function<void()>& whileOpen = {});
