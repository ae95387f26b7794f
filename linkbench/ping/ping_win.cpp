// Ping tool: dialog 121 and its run thread. The dialog takes the address to
// ping, starts and stops runs; the run thread owns the raw ICMP socket and
// drives the passes of the core (ping_run.h), reaching the dialog only by
// sent messages, so every change of the dialog happens on its own thread
// in the order the run makes it.
//
// Test seam: when the environment variable LINKBENCH_TEST_NO_RAW_SOCKET is
// set, creating the raw socket fails as it does for a user without the
// right to open one (Wine may otherwise fall back to other ICMP sockets).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <string>

#include "linkbench/ping/ping_run.h"
#include "linkbench/resources/resource.h"
#include "linkbench/shell/app_win.h"
#include "platform/codepage_win.h"

namespace {

// Messages of the run thread to the dialog. wParam is the number of the
// run; the dialog acts only on messages of the run it started last, so a
// stopped run that finishes its pass late changes nothing.
constexpr UINT WM_PING_APPEND = WM_APP + 0x121;       // lParam: const wchar_t*, appended to 1184
constexpr UINT WM_PING_BUTTON = WM_APP + 0x122;       // lParam: nonzero enables 1186, zero disables it
constexpr UINT WM_PING_BAD_ADDRESS = WM_APP + 0x123;  // shows the address message box

// The run flag of one run: set by StartPing, cleared by StopPing (dialog's
// thread) or by the run thread when the run ends. Each run has its own, so
// a stopped run still finishing its pass cannot be revived by the next run.
using RunFlag = std::shared_ptr<std::atomic<bool>>;

// Run state of the program (dialog's thread only): the flag of the latest
// run, its thread handle (null once released) and its number.
struct PingRunState {
    RunFlag running;
    HANDLE thread = nullptr;
    WPARAM number = 0;
};
PingRunState g_run;

// What the run thread gets; it owns and frees it.
struct RunContext {
    HWND dialog;
    RunFlag running;
    WPARAM number;
};

SOCKET OpenRawSocket() {
    if (GetEnvironmentVariableW(L"LINKBENCH_TEST_NO_RAW_SOCKET", nullptr, 0) > 0) {
        WSASetLastError(WSAEACCES);
        return INVALID_SOCKET;
    }
    return socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
}

// The platform of a run: the raw socket, the tick count, sleeping, the
// dialog's output and the run flag.
class SocketPlatform : public ping::PingPlatform {
public:
    SocketPlatform(SOCKET s, uint32_t destination, const RunContext& run) : sock_(s), run_(run) {
        dest_.sin_family = AF_INET;
        dest_.sin_port = 0;
        dest_.sin_addr.s_addr = htonl(destination);
    }

    bool Send(const uint8_t* message, size_t length) override {
        if (sock_ == INVALID_SOCKET) return false;
        const int n = sendto(sock_, reinterpret_cast<const char*>(message), static_cast<int>(length), 0,
                             reinterpret_cast<const sockaddr*>(&dest_), sizeof dest_);
        return n == static_cast<int>(length);
    }

    bool Receive(uint32_t timeoutMs, uint8_t* buffer, size_t capacity, size_t& length, uint32_t& source) override {
        if (sock_ == INVALID_SOCKET) return false;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(sock_, &readable);
        timeval wait{static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return false;
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int n = recvfrom(sock_, reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n == SOCKET_ERROR) {
            // A packet larger than the buffer arrives cut to its size; it is
            // not the reply, and the wait for the reply goes on.
            if (WSAGetLastError() != WSAEMSGSIZE) return false;
            length = capacity;
        } else {
            length = static_cast<size_t>(n);
        }
        source = ntohl(from.sin_addr.s_addr);
        return true;
    }

    uint32_t TickCount() override { return GetTickCount(); }
    void Pause(uint32_t ms) override { Sleep(ms); }

    void Append(const std::string& text) override {
        const std::wstring wide = platform::BytesToWide(text, CP_UTF8);
        SendMessageW(run_.dialog, WM_PING_APPEND, run_.number, reinterpret_cast<LPARAM>(wide.c_str()));
    }

    bool Running() override { return run_.running->load(); }

private:
    SOCKET sock_;
    const RunContext& run_;
    sockaddr_in dest_{};
};

// PingRun: socket, button, address check, then the passes of the core.
void PingRun(const RunContext& run) {
    SOCKET s = OpenRawSocket();
    if (s != INVALID_SOCKET) {
        DWORD timeout = ping::kReceiveTimeoutMs;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    SendMessageW(run.dialog, WM_PING_BUTTON, run.number, FALSE);

    DWORD address = 0;
    const LRESULT fields =
        SendDlgItemMessageW(run.dialog, IDC_PING_ADDRESS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    if (fields < 4) {
        SendMessageW(run.dialog, WM_PING_BAD_ADDRESS, run.number, 0);
        SendMessageW(run.dialog, WM_PING_BUTTON, run.number, TRUE);
        run.running->store(false);
    } else {
        SocketPlatform platform(s, address, run);
        const ping::PingTally tally =
            ping::RunPasses(platform, address, static_cast<uint16_t>(GetCurrentProcessId() & 0xFFFF));
        if (tally.finished) {
            SendMessageW(run.dialog, WM_PING_BUTTON, run.number, TRUE);
            run.running->store(false);
        }
    }
    if (s != INVALID_SOCKET) closesocket(s);
}

DWORD WINAPI PingRunThread(LPVOID parameter) {
    std::unique_ptr<RunContext> run(static_cast<RunContext*>(parameter));
    try {
        PingRun(*run);
    } catch (...) {
        run->running->store(false);
    }
    return 0;
}

void ReleaseThread() {
    if (g_run.thread) CloseHandle(g_run.thread);
    g_run.thread = nullptr;
}

// StartPing: a new run flag, the run thread, then a 100 ms pause.
void StartPing(HWND dialog) {
    if (g_run.running && g_run.running->load()) return;   // one run at a time
    ReleaseThread();   // a run that ended by itself leaves its handle here
    RunFlag flag = std::make_shared<std::atomic<bool>>(true);
    const WPARAM number = ++g_run.number;
    SetWindowLongPtrW(dialog, DWLP_USER, static_cast<LONG_PTR>(number));
    auto* context = new RunContext{dialog, flag, number};
    HANDLE thread = CreateThread(nullptr, 0, PingRunThread, context, 0, nullptr);
    if (!thread) {
        delete context;
        return;
    }
    g_run.running = flag;
    g_run.thread = thread;
    Sleep(100);
}

// StopPing: lower the flag of a running run and pause 50 ms; the thread is
// not joined. Its handle is released in any case.
void StopPing() {
    if (g_run.running && g_run.running->load()) {
        g_run.running->store(false);
        Sleep(50);
    }
    ReleaseThread();
}

bool FromCurrentRun(HWND dialog, WPARAM number) {
    return static_cast<WPARAM>(GetWindowLongPtrW(dialog, DWLP_USER)) == number;
}

// Appends at the end of the output: caret to the end, no selection, and
// the text replaces the empty selection.
void AppendOutput(HWND dialog, const wchar_t* text) {
    HWND output = GetDlgItem(dialog, IDC_PING_OUTPUT);
    const int end = GetWindowTextLengthW(output);
    SendMessageW(output, EM_SETSEL, end, end);
    SendMessageW(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

INT_PTR CALLBACK PingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        switch (msg) {
        case WM_INITDIALOG: {
            const auto* address = reinterpret_cast<const uint32_t*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
            // The output collects every run of the dialog: without this the
            // edit's default limit of 30,000 characters would silently refuse
            // new lines after about a hundred runs.
            SendDlgItemMessageW(dialog, IDC_PING_OUTPUT, EM_SETLIMITTEXT, 0, 0);
            if (address)
                SendDlgItemMessageW(dialog, IDC_PING_ADDRESS, IPM_SETADDRESS, 0, static_cast<LPARAM>(*address));
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDC_PING_START:
                StartPing(dialog);
                return TRUE;
            case IDC_PING_EXIT:
            case IDCANCEL:
                StopPing();
                EndDialog(dialog, 2);
                return TRUE;
            }
            return FALSE;
        case WM_PING_APPEND:
            if (FromCurrentRun(dialog, wParam)) AppendOutput(dialog, reinterpret_cast<const wchar_t*>(lParam));
            return TRUE;
        case WM_PING_BUTTON:
            if (FromCurrentRun(dialog, wParam)) EnableWindow(GetDlgItem(dialog, IDC_PING_START), lParam ? TRUE : FALSE);
            return TRUE;
        case WM_PING_BAD_ADDRESS:
            if (FromCurrentRun(dialog, wParam))
                MessageBoxW(dialog, L"IP地址输入有误，请重新输入。", L"错误", MB_OK | MB_ICONERROR);
            return TRUE;
        }
    } catch (...) {
    }
    return FALSE;
}

}  // namespace

INT_PTR RunPingDialog(HWND owner, uint32_t hostOrderAddress) {
    uint32_t address = hostOrderAddress;
    return DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_PING), owner, PingDialogProc,
                           reinterpret_cast<LPARAM>(&address));
}
