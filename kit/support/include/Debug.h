#pragma once
// A diagnostic stop: reports the message and lets the caller go on.

#include "SupportDefs.h"

// Writes "debugger: <message>" to standard error, counts the call and passes
// the message to the installed hook, if any. Safe from any thread.
void debugger(const char* message);

typedef void (*debugger_hook)(const char* message);
// Installs a hook called by every debugger() after the report (null removes
// it); returns the previous one. Tests use it to watch for diagnostic stops.
debugger_hook set_debugger_hook(debugger_hook hook);
// Number of debugger() calls so far in this process.
int32 debugger_call_count();
