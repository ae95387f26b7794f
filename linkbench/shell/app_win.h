// The program body of linkbench, for its entry (and for a test build that
// changes one system call first): the common controls, then the main window
// (dialog IDD_MAIN) run modally.
#pragma once
#include <windows.h>

// Returns the program's exit code once the main window has ended (0).
int RunLinkbench(HINSTANCE instance);
