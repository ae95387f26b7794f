// The private window messages of linkbench, with what their parameters carry.
// Calls of the workers into the window's thread travel through the shared
// UI-thread facility (platform/ui_thread_win.h), whose messages are its own.
#pragma once
#include <windows.h>

// Socket notifications of the network session, sent to the main window by
// WSAAsyncSelect: wParam is the socket, the low 16 bits of lParam the event
// (FD_ACCEPT, FD_CLOSE), the high 16 bits an error code (0 when none).
constexpr UINT WM_NET_EVENT = 11111;

// Messages of a Ping run to the Ping dialog (IDD_PING), sent on the dialog's
// thread. wParam is the number of the run; the dialog acts only on messages
// of the run it started last, so a stopped run that finishes its pass late
// changes nothing.
// lParam: const wchar_t*, the text appended to IDC_PING_OUTPUT.
constexpr UINT WM_PING_APPEND = WM_APP + 0x121;
// lParam: nonzero enables IDC_PING_START, zero disables it.
constexpr UINT WM_PING_BUTTON = WM_APP + 0x122;
// lParam unused: shows the message box of an address that is not whole.
constexpr UINT WM_PING_BAD_ADDRESS = WM_APP + 0x123;
