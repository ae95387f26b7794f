// The operations through which the parts of linkbench meet: what the main
// window's dispatch calls, and what the workers and the send path read of the
// links. Each group is implemented in the folder named above it.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

// Socket notifications of the network session: wParam is the socket, the low
// 16 bits of lParam the event (FD_ACCEPT, FD_CLOSE), the high 16 bits an
// error code (0 when none).
#define WM_NET_EVENT 11111

// ---- shell/ --------------------------------------------------------------
extern HINSTANCE g_instance;   // module instance, kept at entry
HWND MainWindow();             // the main window, once it exists

// ---- the two terminal panes ------------------------------------------------
enum class PaneId { Serial = 0, Net = 1 };

// A pane's save-file or send-file slot: a file handle guarded so that the
// window's thread closing it never overlaps a worker's write or read.
struct FileSlot;

// ---- panes/ (text areas, receive path, transmit path) ------------------------
FileSlot* SaveFileSlot(PaneId pane);
FileSlot* SendFileSlot(PaneId pane);
void AttachTextArea(HWND wnd, int areaId);         // gives the area its model and list
void LimitTextArea(HWND wnd, int areaId);          // 1,048,576 characters (text)
void OnHexBoxToggled(HWND wnd, int boxId);         // 1056, 1060, 1065, 1052
void ClearTextArea(HWND wnd, int areaId);          // the four "清空显示" buttons
void OnSaveBoxToggled(PaneId pane);                // 1147, 1145
void OnSendFileBoxToggled(PaneId pane);            // 1138, 1041
void OnSendButton(PaneId pane);                    // 1023, 1024
void ResetCounters(PaneId pane);                   // 1071, 1070
void RunReceiveSettings(HWND owner);               // menu 40010
bool SendJobRunning(PaneId pane);
void StopSendJob(PaneId pane);
// Called by the receive workers for every non-empty read (worker thread).
void HandleReceived(PaneId pane, FileSlot* saveSlot, const uint8_t* bytes, size_t count);

// ---- serial/ -----------------------------------------------------------------
void InitSerialPane(HWND wnd);
void ScanPorts();
void TogglePort(FileSlot* saveSlot);
void ClosePort();
bool SerialPortOpen();          // the open flag
HANDLE SerialPortHandle();      // valid while the port is open

// ---- net/ ----------------------------------------------------------------------
void InitNetPane(HWND wnd);
void ListAdapters();
void ShowAdapter();
void OnProtocolChanged();
void OnLocalPortBoxToggled();
void ToggleSession(FileSlot* saveSlot);
void CloseSession();
void OnNetEvent(WPARAM wParam, LPARAM lParam);
// What the send path reads of the session (fields are single shared values).
struct NetLinkView {
    SOCKET endpoint;        // INVALID_SOCKET when none
    SOCKET data;            // INVALID_SOCKET when none
    bool active;
    sockaddr_in remote;     // Udp destination
    int mode;               // ProtocolMode: 0 Udp, 1 TcpServer, 2 TcpClient
};
NetLinkView NetLink();

// ---- ping/ -----------------------------------------------------------------------
// Runs dialog 121 modally; returns the dialog's result (always 2).
INT_PTR RunPingDialog(HWND owner, uint32_t hostOrderAddress);
