// Main window of linkbench (see mainwnd_win.h): initialisation order, the
// message map and its parts, the exit path, the About dialog and the launch
// of the Ping tool.
#include "linkbench/shell/mainwnd_win.h"

#include <winsock2.h>
#include <commctrl.h>

#include "dlgkit/app.h"
#include "linkbench/net/net_win.h"
#include "linkbench/panes/frames_win.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/ping/ping_win.h"
#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/sendtools/tools_win.h"
#include "linkbench/serial/serial_win.h"
#include "linkbench/shell/about_win.h"
#include "platform/ui_text_win.h"
#include "platform/ui_thread_win.h"

struct MainWindow::Parts {
    Parts(HWND wnd, platform::UiThread& ui)
        : serialPane(panes::kSerialPaneIds, wnd, ui),
          netPane(panes::kNetPaneIds, wnd, ui),
          serial(wnd, serialPane),
          net(wnd, netPane),
          ping(ui),
          tools(wnd, serialPane, netPane) {}
    panes::TerminalPane serialPane;
    panes::TerminalPane netPane;
    SerialSession serial;
    NetSession net;
    PingDialog ping;
    sendtools::SendTools tools;
};

MainWindow::MainWindow() : dlgkit::Dialog(IDD_MAIN) {}

void MainWindow::Run() { DoModal(nullptr); }

const dlgkit::MessageMap* MainWindow::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        // The notification code does not matter: every one of a control acts.
        dlgkit::OnCommand<&MainWindow::ExitPath>(IDM_EXIT, dlgkit::kAnyCode),
        dlgkit::OnCommand<&MainWindow::PingLaunch>(IDC_PING, dlgkit::kAnyCode),
        dlgkit::OnCommand<&MainWindow::RunAbout>(IDM_ABOUT, dlgkit::kAnyCode),
        dlgkit::OnCommand<&MainWindow::OnPingMenu>(IDM_PING, dlgkit::kAnyCode),
        dlgkit::OnCommand<&MainWindow::RunReceiveSettings>(IDM_RECEIVE_SETTINGS, dlgkit::kAnyCode),
        dlgkit::OnMessageOrDefault<&MainWindow::OnSize>(WM_SIZE),
        dlgkit::Chain<&MainWindow::SerialSessionPart>(),
        dlgkit::Chain<&MainWindow::NetSessionPart>(),
        dlgkit::Chain<&MainWindow::SerialPanePart>(),
        dlgkit::Chain<&MainWindow::NetPanePart>(),
        dlgkit::Chain<&MainWindow::SendToolsPart>(),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

dlgkit::MessageTarget* MainWindow::SerialSessionPart() { return parts_ ? &parts_->serial : nullptr; }
dlgkit::MessageTarget* MainWindow::NetSessionPart() { return parts_ ? &parts_->net : nullptr; }
dlgkit::MessageTarget* MainWindow::SerialPanePart() { return parts_ ? &parts_->serialPane : nullptr; }
dlgkit::MessageTarget* MainWindow::NetPanePart() { return parts_ ? &parts_->netPane : nullptr; }
dlgkit::MessageTarget* MainWindow::SendToolsPart() { return parts_ ? &parts_->tools : nullptr; }

// Exit path: ask, then stop the send tools' work, close the port and the
// session, release the sockets library and end the window.
void MainWindow::ExitPath() {
    if (::MessageBoxW(hwnd(), platform::UiWide(lbtext::kExitQuestion).c_str(),
                      platform::UiWide(lbtext::kNoticeCaption).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    parts_->tools.Shutdown();
    parts_->serial.ClosePort();
    parts_->net.CloseSession();
    WSACleanup();
    EndDialog(IDCANCEL);
}

void MainWindow::RunAbout() { AboutDialog().DoModal(hwnd()); }

void MainWindow::RunReceiveSettings() {
    panes::ReceiveSettingsDialog(parts_->serialPane, parts_->netPane).DoModal(hwnd());
}

// Ping launch: the target address (host byte order, zero when empty) goes to
// the Ping tool; afterwards the IDC_PING radio button is cleared and usable
// again.
void MainWindow::PingLaunch() {
    DWORD address = 0;
    SendDlgItemMessageW(hwnd(), IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    if (parts_->ping.Run(hwnd(), address) == 2) {
        EnableItem(IDC_PING, false);
        SetChecked(IDC_PING, false);
        EnableItem(IDC_PING, true);
    }
}

// The menu's Ping entry checks the radio button before the launch.
void MainWindow::OnPingMenu() {
    SetChecked(IDC_PING, true);
    PingLaunch();
}

// Every size notification lays the window out again; the dialog's default
// handling follows.
bool MainWindow::OnSize(WPARAM, LPARAM, LRESULT&) {
    if (parts_) layout_.Apply(hwnd());
    return false;
}

BOOL MainWindow::OnInitDialog() {
    HICON icon = LoadIconW(dlgkit::ResourceInstance(), MAKEINTRESOURCEW(IDI_APP));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    parts_ = new Parts(hwnd(), platform::UiThread::Current());
    parts_->serial.Init();
    parts_->net.Init();
    layout_.Measure(hwnd());
    layout_.Apply(hwnd());
    return FALSE;
}
