// Main window of linkbench (see mainwnd_win.h): initialisation order, the
// command dispatch table, the routing of socket notifications, the exit path,
// the About dialog and the launch of the Ping tool.
#include "linkbench/shell/mainwnd_win.h"

#include <winsock2.h>
#include <commctrl.h>

#include "linkbench/net/net_win.h"
#include "linkbench/panes/frames_win.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/ping/ping_win.h"
#include "linkbench/resources/resource.h"
#include "linkbench/serial/serial_win.h"
#include "linkbench/shell/messages_win.h"
#include "platform/trace_win.h"
#include "platform/ui_thread_win.h"

struct MainWindow::Parts {
    Parts(HWND wnd, HINSTANCE instance, platform::UiThread& ui)
        : serialPane(PaneId::Serial, wnd, ui),
          netPane(PaneId::Net, wnd, ui),
          serial(wnd, serialPane),
          net(wnd, netPane),
          ping(instance, ui) {}
    panes::TerminalPane serialPane;
    panes::TerminalPane netPane;
    SerialSession serial;
    NetSession net;
    PingTool ping;
};

namespace {

// How a dispatch entry treats the notification code of WM_COMMAND.
enum class Notify { Any, SelChangeOnly };

using panes::Checked;
using panes::Enable;

INT_PTR CALLBACK AboutProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(wnd, IDCANCEL);
    return FALSE;
}

}  // namespace

struct MainWindow::Command {
    int id;
    Notify notify;
    void (*run)(MainWindow& w);
};

MainWindow::MainWindow(HINSTANCE instance) : instance_(instance) {}

MainWindow::~MainWindow() = default;

void MainWindow::Run() {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_MAIN), nullptr, WindowProc, reinterpret_cast<LPARAM>(this));
}

// Exit path: ask, then close the port and the session, release the sockets
// library and end the window.
void MainWindow::ExitPath() {
    if (MessageBoxW(wnd_, L"确定要退出吗？", L"提示", MB_YESNO | MB_ICONWARNING) != IDYES) return;
    parts_->serial.ClosePort();
    parts_->net.CloseSession();
    WSACleanup();
    EndDialog(wnd_, IDCANCEL);
}

void MainWindow::RunAbout() { DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ABOUT), wnd_, AboutProc, 0); }

// Ping launch: the target address (host byte order, zero when empty) goes to
// the Ping tool; afterwards the IDC_PING radio button is cleared and usable
// again.
void MainWindow::PingLaunch() {
    DWORD address = 0;
    SendDlgItemMessageW(wnd_, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    if (parts_->ping.Run(wnd_, address) == 2) {
        Enable(wnd_, IDC_PING, false);
        CheckDlgButton(wnd_, IDC_PING, BST_UNCHECKED);
        Enable(wnd_, IDC_PING, true);
    }
}

void MainWindow::StopDisplayBox(int box, int hex, int clear, int save) {
    const bool on = Checked(wnd_, box);
    Enable(wnd_, hex, !on);
    Enable(wnd_, clear, !on);
    Enable(wnd_, save, !on);
}

void MainWindow::LoopBox(int box, int button) {
    SetDlgItemTextW(wnd_, button, Checked(wnd_, box) ? L"开始发送" : L"发送");
}

const MainWindow::Command MainWindow::kCommands[] = {
    {IDCANCEL, Notify::Any, [](MainWindow& w) { w.ExitPath(); }},
    {IDM_EXIT, Notify::Any, [](MainWindow& w) { w.ExitPath(); }},
    {IDC_SCAN, Notify::Any, [](MainWindow& w) { w.parts_->serial.ScanPorts(); }},
    {IDC_OPEN_PORT, Notify::Any, [](MainWindow& w) { w.parts_->serial.TogglePort(); }},
    {IDC_SESSION, Notify::Any, [](MainWindow& w) { w.parts_->net.ToggleSession(); }},
    {IDC_PROTOCOL, Notify::SelChangeOnly, [](MainWindow& w) { w.parts_->net.OnProtocolChanged(); }},
    {IDC_ADAPTER_LIST, Notify::SelChangeOnly, [](MainWindow& w) { w.parts_->net.ShowAdapter(); }},
    {IDC_REFRESH, Notify::Any, [](MainWindow& w) { w.parts_->net.ListAdapters(); }},
    {IDC_LOCAL_PORT_BOX, Notify::Any, [](MainWindow& w) { w.parts_->net.OnLocalPortBoxToggled(); }},
    {IDC_S_TX_CLEAR, Notify::Any, [](MainWindow& w) { w.parts_->serialPane.ClearArea(IDC_S_TX_AREA); }},
    {IDC_N_TX_CLEAR, Notify::Any, [](MainWindow& w) { w.parts_->netPane.ClearArea(IDC_N_TX_AREA); }},
    {IDC_S_RX_CLEAR, Notify::Any, [](MainWindow& w) { w.parts_->serialPane.ClearArea(IDC_S_RX_AREA); }},
    {IDC_N_RX_CLEAR, Notify::Any, [](MainWindow& w) { w.parts_->netPane.ClearArea(IDC_N_RX_AREA); }},
    {IDC_S_RX_HEX, Notify::Any,
     [](MainWindow& w) {
         w.parts_->serialPane.Receive().OnReceiveBoxChanged();
         w.parts_->serialPane.OnHexBoxToggled(IDC_S_RX_HEX);
     }},
    {IDC_N_RX_HEX, Notify::Any,
     [](MainWindow& w) {
         w.parts_->netPane.Receive().OnReceiveBoxChanged();
         w.parts_->netPane.OnHexBoxToggled(IDC_N_RX_HEX);
     }},
    {IDC_S_TX_HEX, Notify::Any, [](MainWindow& w) { w.parts_->serialPane.OnHexBoxToggled(IDC_S_TX_HEX); }},
    {IDC_N_TX_HEX, Notify::Any, [](MainWindow& w) { w.parts_->netPane.OnHexBoxToggled(IDC_N_TX_HEX); }},
    {IDC_S_RX_STOP, Notify::Any,
     [](MainWindow& w) {
         w.parts_->serialPane.Receive().OnReceiveBoxChanged();
         w.StopDisplayBox(IDC_S_RX_STOP, IDC_S_RX_HEX, IDC_S_RX_CLEAR, IDC_S_RX_SAVE);
     }},
    {IDC_N_RX_STOP, Notify::Any,
     [](MainWindow& w) {
         w.parts_->netPane.Receive().OnReceiveBoxChanged();
         w.StopDisplayBox(IDC_N_RX_STOP, IDC_N_RX_HEX, IDC_N_RX_CLEAR, IDC_N_RX_SAVE);
     }},
    {IDC_S_RX_SAVE, Notify::Any,
     [](MainWindow& w) {
         w.parts_->serialPane.Receive().OnReceiveBoxChanged();
         w.parts_->serialPane.Receive().OnSaveBoxToggled();
     }},
    {IDC_N_RX_SAVE, Notify::Any,
     [](MainWindow& w) {
         w.parts_->netPane.Receive().OnReceiveBoxChanged();
         w.parts_->netPane.Receive().OnSaveBoxToggled();
     }},
    {IDC_S_TX_FILE, Notify::Any, [](MainWindow& w) { w.parts_->serialPane.Transmit().OnSendFileBoxToggled(); }},
    {IDC_N_TX_FILE, Notify::Any, [](MainWindow& w) { w.parts_->netPane.Transmit().OnSendFileBoxToggled(); }},
    {IDC_S_TX_LOOP, Notify::Any, [](MainWindow& w) { w.LoopBox(IDC_S_TX_LOOP, IDC_S_SEND); }},
    {IDC_N_TX_LOOP, Notify::Any, [](MainWindow& w) { w.LoopBox(IDC_N_TX_LOOP, IDC_N_SEND); }},
    {IDC_S_SEND, Notify::Any, [](MainWindow& w) { w.parts_->serialPane.Transmit().OnSendButton(); }},
    {IDC_N_SEND, Notify::Any, [](MainWindow& w) { w.parts_->netPane.Transmit().OnSendButton(); }},
    {IDC_S_RESET, Notify::Any, [](MainWindow& w) { w.parts_->serialPane.ResetCounters(); }},
    {IDC_N_RESET, Notify::Any, [](MainWindow& w) { w.parts_->netPane.ResetCounters(); }},
    {IDC_PING, Notify::Any, [](MainWindow& w) { w.PingLaunch(); }},
    {IDM_ABOUT, Notify::Any, [](MainWindow& w) { w.RunAbout(); }},
    {IDM_PING, Notify::Any,
     [](MainWindow& w) {
         CheckDlgButton(w.wnd_, IDC_PING, BST_CHECKED);
         w.PingLaunch();
     }},
    {IDM_RECEIVE_SETTINGS, Notify::Any,
     [](MainWindow& w) { panes::RunReceiveSettings(w.instance_, w.wnd_, w.parts_->serialPane, w.parts_->netPane); }},
};

void MainWindow::Dispatch(WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    for (const Command& c : kCommands) {
        if (c.id != id) continue;
        if (c.notify == Notify::SelChangeOnly && code != CBN_SELCHANGE) return;
        c.run(*this);
        return;
    }
}

void MainWindow::Initialise(HWND wnd) {
    wnd_ = wnd;
    HICON icon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP));
    SendMessageW(wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    parts_ = new Parts(wnd, instance_, platform::UiThread::Current());
    parts_->serial.Init();
    parts_->net.Init();
    layout_.Measure(wnd);
    layout_.Apply(wnd);
}

INT_PTR CALLBACK MainWindow::WindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(wnd, DWLP_USER, lParam);
            reinterpret_cast<MainWindow*>(lParam)->Initialise(wnd);
            return 0;
        }
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(wnd, DWLP_USER));
        if (!self || !self->parts_) return 0;
        switch (msg) {
        case WM_SIZE: self->layout_.Apply(wnd); break;
        case WM_COMMAND: self->Dispatch(wParam); break;
        case WM_NET_EVENT: self->parts_->net.OnNetEvent(wParam, lParam); break;
        default: break;
        }
    } catch (...) {
        // No exception may cross into the system's dialog code.
        platform::TraceCaught("main window procedure");
    }
    return 0;
}
