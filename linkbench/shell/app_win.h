// The operations through which the parts of linkbench meet: what the main
// window's dispatch calls, and what the workers and the send path read of the
// links. Each group is implemented in the folder named above it.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "linkbench/panes/panes_win.h"

// Socket notifications of the network session: wParam is the socket, the low
// 16 bits of lParam the event (FD_ACCEPT, FD_CLOSE), the high 16 bits an
// error code (0 when none).
#define WM_NET_EVENT 11111

// ---- shell/ --------------------------------------------------------------
extern HINSTANCE g_instance;   // module instance, kept at entry
HWND MainWindow();             // the main window, once it exists

namespace panes {
class TerminalPane;
}

// ---- serial/ -----------------------------------------------------------------
// The serial pane's controls of wnd and its terminal pane (receive entry,
// send link), kept for the program's life.
void InitSerialPane(HWND wnd, panes::TerminalPane& pane);
void ScanPorts();
void TogglePort();
void ClosePort();
bool SerialPortOpen();          // the open flag
HANDLE SerialPortHandle();      // valid while the port is open

// ---- net/ ----------------------------------------------------------------------
void InitNetPane(HWND wnd, panes::TerminalPane& pane);
void ListAdapters();
void ShowAdapter();
void OnProtocolChanged();
void OnLocalPortBoxToggled();
void ToggleSession();
void CloseSession();
void OnNetEvent(WPARAM wParam, LPARAM lParam);
// What the send path reads of the session (fields are single shared values).
panes::NetLinkView NetLink();

// ---- ping/ -----------------------------------------------------------------------
// Runs dialog 121 modally; returns the dialog's result (always 2).
INT_PTR RunPingDialog(HWND owner, uint32_t hostOrderAddress);
