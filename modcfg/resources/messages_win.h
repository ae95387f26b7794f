// Private messages of modcfg's main dialog (WM_USER + 1, 2, 3) and what
// their parameters carry.
#pragma once
#include <windows.h>

// Answered with 0; nothing in the program sends it.
#define WM_CFG_RESERVED (WM_USER + 1)  // 1025
// Posted by a port page's "Set Port" button (IDC_PP_SET_PORT): wParam = the
// page's port index (nonzero: SetPort1, zero: SetPort2), lParam = 0.
#define WM_CFG_SET_PORT (WM_USER + 2)  // 1026
// Posted at the end of showing a record: moves the data values of the main
// dialog and of the three pages into their controls. wParam, lParam = 0.
#define WM_CFG_REFRESH  (WM_USER + 3)  // 1027
