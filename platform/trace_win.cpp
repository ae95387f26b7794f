// Trace lines (see trace_win.h).
#include "platform/trace_win.h"

#include <windows.h>

#include <string>

namespace platform {

void Trace(const char* where, const char* what) {
    std::string line = where ? where : "";
    line += ": ";
    line += what ? what : "";
    line += "\n";
    OutputDebugStringA(line.c_str());
}

void TraceCaught(const char* where) { Trace(where, "unexpected exception"); }

}  // namespace platform
