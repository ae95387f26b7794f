// What the network pane's glue tests may replace or watch: the message box
// through which errors are shown (a modal box would hold a test's thread),
// and the number of receive workers that are running.
#pragma once
#include <windows.h>

struct NetSystem {
    int(WINAPI* messageBox)(HWND, LPCWSTR, LPCWSTR, UINT);
};

// The calls in use; replaced on the window's thread only.
NetSystem& NetSystemCalls();
void RestoreNetSystemCalls();

// Number of network receive workers still running. One at most reads the
// data socket at a time; none is left a few milliseconds after the session
// closes.
int NetReceiversRunning();
