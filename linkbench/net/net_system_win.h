// What the network pane's glue tests may replace or watch: the message box
// through which errors are shown (a modal box would hold a test's thread),
// the calls that open a session's socket and accept a client (to make them
// fail as a system might), the calls that send (to see them end against a
// close), and the number of receive workers that are running.
#pragma once
#include <winsock2.h>
#include <windows.h>

struct NetSystem {
    int(WINAPI* messageBox)(HWND, LPCWSTR, LPCWSTR, UINT);
    SOCKET(WSAAPI* socket)(int, int, int);
    int(WSAAPI* bind)(SOCKET, const sockaddr*, int);
    int(WSAAPI* listen)(SOCKET, int);
    SOCKET(WSAAPI* accept)(SOCKET, sockaddr*, int*);
    int(WSAAPI* send)(SOCKET, const char*, int, int);
    int(WSAAPI* sendto)(SOCKET, const char*, int, int, const sockaddr*, int);
};

// The calls in use; replaced on the window's thread only.
NetSystem& NetSystemCalls();
void RestoreNetSystemCalls();

// Number of network receive workers still running. One at most reads the
// data socket at a time; none is left a few milliseconds after the session
// closes.
int NetReceiversRunning();
