// Trace lines to the debugger output (OutputDebugString). The programs keep
// no log; a trace line is for whoever watches the debugger, for example a
// failure that a catch-all handler swallowed so that it would not cross into
// the system's code.
//
// Any thread may call.
#pragma once

namespace platform {

// Writes "<where>: <what>\n" to the debugger output.
void Trace(const char* where, const char* what);
// Writes "<where>: unexpected exception\n", the line of a catch-all handler.
void TraceCaught(const char* where);

}  // namespace platform
