// Terminal panes: the text areas, the counters and the file slots of the two
// panes. (Stand-ins for the receive and transmit paths until they land.)
#include <mutex>

#include "linkbench/resources/resource.h"
#include "linkbench/shell/app_win.h"

struct FileSlot {
    std::mutex lock;
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {
FileSlot g_save[2];
FileSlot g_send[2];
int Index(PaneId p) { return p == PaneId::Serial ? 0 : 1; }
}  // namespace

FileSlot* SaveFileSlot(PaneId pane) { return &g_save[Index(pane)]; }
FileSlot* SendFileSlot(PaneId pane) { return &g_send[Index(pane)]; }

void AttachTextArea(HWND, int) {}
void LimitTextArea(HWND wnd, int areaId) { SendDlgItemMessageW(wnd, areaId, EM_SETLIMITTEXT, 1048576, 0); }
void OnHexBoxToggled(HWND, int) {}
void ClearTextArea(HWND wnd, int areaId) { SetDlgItemTextW(wnd, areaId, L""); }
void OnSaveBoxToggled(PaneId) {}
void OnSendFileBoxToggled(PaneId) {}
void OnSendButton(PaneId) {}
bool SendJobRunning(PaneId) { return false; }
void StopSendJob(PaneId) {}
void HandleReceived(PaneId, FileSlot*, const uint8_t*, size_t) {}

void ResetCounters(PaneId pane) {
    HWND wnd = MainWindow();
    const bool serial = pane == PaneId::Serial;
    SetDlgItemTextW(wnd, serial ? IDC_S_SENT : IDC_N_SENT, L"0");
    SetDlgItemTextW(wnd, serial ? IDC_S_RECV : IDC_N_RECV, L"0");
}
