// Network pane: adapters, protocol modes and sessions.
// (Stand-in until the network link lands.)
#include "linkbench/resources/resource.h"
#include "linkbench/shell/app_win.h"

namespace {
HWND g_wnd = nullptr;
}

void InitNetPane(HWND wnd) {
    g_wnd = wnd;
    AttachTextArea(wnd, IDC_N_RX_AREA);
    AttachTextArea(wnd, IDC_N_TX_AREA);
    SetDlgItemTextW(wnd, IDC_TARGET_PORT, L"8800");
    SetDlgItemTextW(wnd, IDC_N_INTERVAL, L"500");
    SetDlgItemTextW(wnd, IDC_LOCAL_PORT, L"8801");
    CheckDlgButton(wnd, IDC_LOCAL_PORT_BOX, BST_CHECKED);
    LimitTextArea(wnd, IDC_N_RX_AREA);
    LimitTextArea(wnd, IDC_N_TX_AREA);
    WSADATA data;
    WSAStartup(2, &data);
}
void ListAdapters() {}
void ShowAdapter() {}
void OnProtocolChanged() {}

// Fixed local port on: the typed port, starting from 8801; off: the system
// chooses ("随机").
void OnLocalPortBoxToggled() {
    if (IsDlgButtonChecked(g_wnd, IDC_LOCAL_PORT_BOX) == BST_CHECKED) {
        EnableWindow(GetDlgItem(g_wnd, IDC_LOCAL_PORT), TRUE);
        SetDlgItemTextW(g_wnd, IDC_LOCAL_PORT, L"8801");
    } else {
        SetDlgItemTextW(g_wnd, IDC_LOCAL_PORT, L"随机");
        EnableWindow(GetDlgItem(g_wnd, IDC_LOCAL_PORT), FALSE);
    }
}
void ToggleSession(FileSlot*) {}
void CloseSession() {}
void OnNetEvent(WPARAM, LPARAM) {}
NetLinkView NetLink() {
    NetLinkView v{};
    v.endpoint = INVALID_SOCKET;
    v.data = INVALID_SOCKET;
    return v;
}
