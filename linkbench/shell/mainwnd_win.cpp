// Main window of linkbench: initialisation order, the command dispatch table,
// the routing of socket notifications, the exit path, the About dialog and
// the launch of the Ping tool.
#include "linkbench/shell/mainwnd_win.h"

#include <commctrl.h>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "platform/trace_win.h"
#include "platform/ui_thread_win.h"

HINSTANCE g_instance = nullptr;

namespace {

HWND g_main = nullptr;
// The two terminal panes, made at start and kept for the program's life (a
// worker may still finish while the program ends).
panes::TerminalPane* g_serialPane = nullptr;
panes::TerminalPane* g_netPane = nullptr;
panes::TerminalPane& SerialPane() { return *g_serialPane; }
panes::TerminalPane& NetPane() { return *g_netPane; }

// How a dispatch entry treats the notification code of WM_COMMAND.
enum class Notify { Any, SelChangeOnly };

struct Command {
    int id;
    Notify notify;
    void (*run)(HWND wnd);
};

bool Checked(HWND wnd, int id) { return IsDlgButtonChecked(wnd, id) == BST_CHECKED; }
void Enable(HWND wnd, int id, bool on) { EnableWindow(GetDlgItem(wnd, id), on ? TRUE : FALSE); }

// Exit path: ask, then close the port and the session, release the sockets
// library and end the window.
void ExitPath(HWND wnd) {
    if (MessageBoxW(wnd, L"确定要退出吗？", L"提示", MB_YESNO | MB_ICONWARNING) != IDYES) return;
    ClosePort();
    CloseSession();
    WSACleanup();
    EndDialog(wnd, 2);
}

INT_PTR CALLBACK AboutProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && LOWORD(wParam) == 2) EndDialog(wnd, 2);
    return FALSE;
}

void RunAbout(HWND wnd) { DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_ABOUT), wnd, AboutProc, 0); }

// Ping launch: the target address (host byte order, zero when empty) goes to
// the Ping tool; afterwards the radio button is cleared and usable again.
void PingLaunch(HWND wnd) {
    DWORD address = 0;
    SendDlgItemMessageW(wnd, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    if (RunPingDialog(wnd, address) == 2) {
        Enable(wnd, IDC_PING, false);
        CheckDlgButton(wnd, IDC_PING, BST_UNCHECKED);
        Enable(wnd, IDC_PING, true);
    }
}

void StopDisplayBox(HWND wnd, int box, int hex, int clear, int save) {
    const bool on = Checked(wnd, box);
    Enable(wnd, hex, !on);
    Enable(wnd, clear, !on);
    Enable(wnd, save, !on);
}

void LoopBox(HWND wnd, int box, int button) {
    SetDlgItemTextW(wnd, button, Checked(wnd, box) ? L"开始发送" : L"发送");
}

const Command kCommands[] = {
    {2, Notify::Any, ExitPath},
    {IDM_EXIT, Notify::Any, ExitPath},
    {IDC_SCAN, Notify::Any, [](HWND) { ScanPorts(); }},
    {IDC_OPEN_PORT, Notify::Any, [](HWND) { TogglePort(); }},
    {IDC_SESSION, Notify::Any, [](HWND) { ToggleSession(); }},
    {IDC_PROTOCOL, Notify::SelChangeOnly, [](HWND) { OnProtocolChanged(); }},
    {IDC_ADAPTER_LIST, Notify::SelChangeOnly, [](HWND) { ShowAdapter(); }},
    {IDC_REFRESH, Notify::Any, [](HWND) { ListAdapters(); }},
    {IDC_LOCAL_PORT_BOX, Notify::Any, [](HWND) { OnLocalPortBoxToggled(); }},
    {IDC_S_TX_CLEAR, Notify::Any, [](HWND) { SerialPane().ClearArea(IDC_S_TX_AREA); }},
    {IDC_N_TX_CLEAR, Notify::Any, [](HWND) { NetPane().ClearArea(IDC_N_TX_AREA); }},
    {IDC_S_RX_CLEAR, Notify::Any, [](HWND) { SerialPane().ClearArea(IDC_S_RX_AREA); }},
    {IDC_N_RX_CLEAR, Notify::Any, [](HWND) { NetPane().ClearArea(IDC_N_RX_AREA); }},
    {IDC_S_RX_HEX, Notify::Any, [](HWND) { SerialPane().OnHexBoxToggled(IDC_S_RX_HEX); }},
    {IDC_N_RX_HEX, Notify::Any, [](HWND) { NetPane().OnHexBoxToggled(IDC_N_RX_HEX); }},
    {IDC_S_TX_HEX, Notify::Any, [](HWND) { SerialPane().OnHexBoxToggled(IDC_S_TX_HEX); }},
    {IDC_N_TX_HEX, Notify::Any, [](HWND) { NetPane().OnHexBoxToggled(IDC_N_TX_HEX); }},
    {IDC_S_RX_STOP, Notify::Any, [](HWND w) { StopDisplayBox(w, IDC_S_RX_STOP, IDC_S_RX_HEX, IDC_S_RX_CLEAR, IDC_S_RX_SAVE); }},
    {IDC_N_RX_STOP, Notify::Any, [](HWND w) { StopDisplayBox(w, IDC_N_RX_STOP, IDC_N_RX_HEX, IDC_N_RX_CLEAR, IDC_N_RX_SAVE); }},
    {IDC_S_RX_SAVE, Notify::Any, [](HWND) { SerialPane().Receive().OnSaveBoxToggled(); }},
    {IDC_N_RX_SAVE, Notify::Any, [](HWND) { NetPane().Receive().OnSaveBoxToggled(); }},
    {IDC_S_TX_FILE, Notify::Any, [](HWND) { SerialPane().Transmit().OnSendFileBoxToggled(); }},
    {IDC_N_TX_FILE, Notify::Any, [](HWND) { NetPane().Transmit().OnSendFileBoxToggled(); }},
    {IDC_S_TX_LOOP, Notify::Any, [](HWND w) { LoopBox(w, IDC_S_TX_LOOP, IDC_S_SEND); }},
    {IDC_N_TX_LOOP, Notify::Any, [](HWND w) { LoopBox(w, IDC_N_TX_LOOP, IDC_N_SEND); }},
    {IDC_S_SEND, Notify::Any, [](HWND) { SerialPane().Transmit().OnSendButton(); }},
    {IDC_N_SEND, Notify::Any, [](HWND) { NetPane().Transmit().OnSendButton(); }},
    {IDC_S_RESET, Notify::Any, [](HWND) { SerialPane().ResetCounters(); }},
    {IDC_N_RESET, Notify::Any, [](HWND) { NetPane().ResetCounters(); }},
    {IDC_PING, Notify::Any, PingLaunch},
    {IDM_ABOUT, Notify::Any, RunAbout},
    {IDM_PING, Notify::Any, [](HWND w) { CheckDlgButton(w, IDC_PING, BST_CHECKED); PingLaunch(w); }},
};

void Dispatch(HWND wnd, WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    for (const Command& c : kCommands) {
        if (c.id != id) continue;
        if (c.notify == Notify::SelChangeOnly && code != CBN_SELCHANGE) return;
        c.run(wnd);
        return;
    }
}

void Initialise(HWND wnd) {
    g_main = wnd;
    HICON icon = LoadIconW(g_instance, MAKEINTRESOURCEW(IDI_APP));
    SendMessageW(wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    platform::UiThread& ui = platform::UiThread::Current();
    g_serialPane = new panes::TerminalPane(PaneId::Serial, wnd, ui);
    g_netPane = new panes::TerminalPane(PaneId::Net, wnd, ui);
    InitSerialPane(wnd, *g_serialPane);
    InitNetPane(wnd, *g_netPane);
    MeasureLayoutScale(wnd);
    LayoutWindow(wnd);
}

}  // namespace

HWND MainWindow() { return g_main; }

INT_PTR CALLBACK MainWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        switch (msg) {
        case WM_INITDIALOG: Initialise(wnd); break;
        case WM_SIZE: LayoutWindow(wnd); break;
        case WM_COMMAND: Dispatch(wnd, wParam); break;
        case WM_NET_EVENT: OnNetEvent(wParam, lParam); break;
        default: break;
        }
    } catch (...) {
        // No exception may cross into the system's dialog code.
        platform::TraceCaught("main window procedure");
    }
    return 0;
}
