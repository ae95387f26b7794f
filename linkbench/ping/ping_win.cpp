// The Ping tool: dialog IDD_PING and its run worker (see ping_win.h).
#include "linkbench/ping/ping_win.h"

#include <commctrl.h>

#include <atomic>
#include <string>

#include "linkbench/ping/ping_run.h"
#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/shell/messages_win.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"
#include "platform/ui_text_win.h"

namespace {

// The longest a run's wait for a reply goes without looking at its stop.
constexpr DWORD kStopSliceMs = 20;

const PingSystem kRealCalls = {socket};
PingSystem g_calls = kRealCalls;

// What a run works with: the dialog, the dialog's thread, its number and
// its stop; `ended` is raised once the run has printed its end (or refused
// the address), so that the next run may start.
struct RunContext {
    HWND dialog;
    platform::UiThread& ui;
    WPARAM number;
    const platform::StopSignal& stop;
    std::atomic<bool>& ended;

    // Sends a message of the run to the dialog on the dialog's thread; a
    // stopped run sends nothing more.
    void Tell(UINT msg, LPARAM lParam) const {
        const HWND d = dialog;
        const WPARAM n = number;
        ui.Call([d, msg, n, lParam] { SendMessageW(d, msg, n, lParam); }, &stop);
    }

    // The run's end: marks it ended and enables the Ping button in one step
    // on the dialog's thread. A click that finds the button enabled thus
    // always finds the run ended too and starts the next one; marking it
    // after the button came back would leave a moment in which a click on
    // the enabled button did nothing.
    void End() const {
        const HWND d = dialog;
        const WPARAM n = number;
        std::atomic<bool>& flag = ended;
        ui.Call(
            [d, n, &flag] {
                flag.store(true);
                SendMessageW(d, WM_PING_BUTTON, n, TRUE);
            },
            &stop);
    }
};

// The platform of a run: the raw socket, the tick count, sleeping, the
// dialog's output and the run's stop.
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

    // Waits in slices, so that a stopped run gives up its wait at once.
    bool Receive(uint32_t timeoutMs, uint8_t* buffer, size_t capacity, size_t& length, uint32_t& source) override {
        if (sock_ == INVALID_SOCKET) return false;
        const DWORD start = GetTickCount();
        for (;;) {
            if (run_.stop.Raised()) return false;
            const DWORD waited = GetTickCount() - start;
            if (waited >= timeoutMs) return false;
            const DWORD slice = timeoutMs - waited < kStopSliceMs ? timeoutMs - waited : kStopSliceMs;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(sock_, &readable);
            timeval wait{static_cast<long>(slice / 1000), static_cast<long>((slice % 1000) * 1000)};
            const int ready = select(0, &readable, nullptr, nullptr, &wait);
            if (ready < 0) return false;
            if (ready > 0) break;
        }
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
    void Pause(uint32_t ms) override { run_.stop.Sleep(ms); }

    void Append(const std::string& text) override {
        const std::wstring wide = platform::BytesToWide(text, CP_UTF8);
        const HWND d = run_.dialog;
        const WPARAM n = run_.number;
        run_.ui.Call([&wide, d, n] { SendMessageW(d, WM_PING_APPEND, n, reinterpret_cast<LPARAM>(wide.c_str())); },
                     &run_.stop);
    }

    bool Running() override { return !run_.stop.Raised(); }

private:
    SOCKET sock_;
    const RunContext& run_;
    sockaddr_in dest_{};
};

// A run: socket, button, address check, then the passes of the core.
void PingRun(const RunContext& run) {
    SOCKET s = PingSystemCalls().openSocket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (s != INVALID_SOCKET) {
        DWORD timeout = ping::kReceiveTimeoutMs;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    run.Tell(WM_PING_BUTTON, FALSE);

    DWORD address = 0;
    LRESULT fields = 0;
    const HWND dialog = run.dialog;
    run.ui.Call(
        [&] {
            fields =
                SendDlgItemMessageW(dialog, IDC_PING_ADDRESS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        },
        &run.stop);
    if (run.stop.Raised()) {
        // Stopped before the address was read.
    } else if (fields < 4) {
        // The box holds the run until it is dismissed, or until the run is
        // stopped (the box then stays up on its own).
        const WPARAM n = run.number;
        run.ui.CallOwned([dialog, n] { SendMessageW(dialog, WM_PING_BAD_ADDRESS, n, 0); }, &run.stop);
        run.End();
    } else {
        SocketPlatform platform(s, address, run);
        const ping::PingTally tally =
            ping::RunPasses(platform, address, static_cast<uint16_t>(GetCurrentProcessId() & 0xFFFF));
        if (tally.finished) run.End();
    }
    if (s != INVALID_SOCKET) closesocket(s);
}

// Appends at the end of the output: caret to the end, no selection, and
// the text replaces the empty selection.
void AppendOutput(HWND dialog, const wchar_t* text) {
    HWND output = GetDlgItem(dialog, IDC_PING_OUTPUT);
    const int end = GetWindowTextLengthW(output);
    SendMessageW(output, EM_SETSEL, end, end);
    SendMessageW(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

}  // namespace

PingSystem& PingSystemCalls() { return g_calls; }
void RestorePingSystemCalls() { g_calls = kRealCalls; }

PingDialog::PingDialog(platform::UiThread& ui) : dlgkit::Dialog(IDD_PING), ui_(ui) {}

const dlgkit::MessageMap* PingDialog::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&PingDialog::StartPing>(IDC_PING_START, dlgkit::kAnyCode),
        dlgkit::OnCommand<&PingDialog::OnExit>(IDC_PING_EXIT, dlgkit::kAnyCode),
        dlgkit::OnMessage<&PingDialog::OnAppend>(WM_PING_APPEND),
        dlgkit::OnMessage<&PingDialog::OnButton>(WM_PING_BUTTON),
        dlgkit::OnMessage<&PingDialog::OnBadAddress>(WM_PING_BAD_ADDRESS),
    };
    static const dlgkit::MessageMap map{dlgkit::Dialog::GetMessageMap(), entries};
    return &map;
}

// A run is going: started, not stopped, not ended by itself.
bool PingDialog::RunActive() const {
    return run_ && run_->Running() && !run_->StopRequested() && !(runEnded_ && runEnded_->load());
}

// A new run with its own worker and stop, then a 100 ms pause. One run at a
// time: a start while one goes on does nothing.
void PingDialog::StartPing() {
    if (RunActive()) return;
    // A run that ended by itself may still be closing its socket.
    if (run_) run_->Finish("ping run");
    const WPARAM number = ++number_;
    shown_ = number;
    HWND dialog = hwnd();
    auto run = std::make_unique<platform::Worker>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    platform::UiThread& ui = ui_;
    const bool started = run->Start([dialog, &ui, number, ended](const platform::StopSignal& stop) {
        const RunContext context{dialog, ui, number, stop, *ended};
        PingRun(context);
    });
    if (!started) return;
    run_ = std::move(run);
    runEnded_ = ended;
    Sleep(100);
}

// The run's stop request and a 50 ms pause, then the wait for the run, which
// gives up its wait for a reply and its calls into this thread once stopped.
void PingDialog::StopPing() {
    if (RunActive()) {
        run_->RequestStop();
        Sleep(50);
    }
    if (run_) run_->Finish("ping run");
    run_.reset();
}

BOOL PingDialog::OnInitDialog() {
    shown_ = 0;
    // The output collects every run of the dialog: without this the
    // edit's default limit of 30,000 characters would silently refuse
    // new lines after about a hundred runs.
    SendDlgItemMessageW(hwnd(), IDC_PING_OUTPUT, EM_SETLIMITTEXT, 0, 0);
    SendDlgItemMessageW(hwnd(), IDC_PING_ADDRESS, IPM_SETADDRESS, 0, static_cast<LPARAM>(initialAddress_));
    return TRUE;
}

// "退出", Esc and the close box.
void PingDialog::OnExit() {
    StopPing();
    EndDialog(2);
}

LRESULT PingDialog::OnAppend(WPARAM number, LPARAM text) {
    if (number == shown_) AppendOutput(hwnd(), reinterpret_cast<const wchar_t*>(text));
    return 0;
}

LRESULT PingDialog::OnButton(WPARAM number, LPARAM enable) {
    if (number == shown_) EnableItem(IDC_PING_START, enable != 0);
    return 0;
}

LRESULT PingDialog::OnBadAddress(WPARAM number, LPARAM) {
    if (number == shown_)
        ::MessageBoxW(hwnd(), platform::UiWide(lbtext::kBadAddress).c_str(),
                      platform::UiWide(lbtext::kErrorCaption).c_str(), MB_OK | MB_ICONERROR);
    return 0;
}

INT_PTR PingDialog::Run(HWND owner, uint32_t hostOrderAddress) {
    initialAddress_ = hostOrderAddress;
    return DoModal(owner);
}
