// The network pane's session (see net_win.h).
#include "linkbench/net/net_win.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "linkbench/net/net_receiver.h"
#include "linkbench/net/net_system_win.h"
#include "linkbench/net/port_field.h"
#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/shell/messages_win.h"
#include "platform/adapters_win.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"
#include "platform/ui_text_win.h"

namespace {

// Raised before a worker starts and lowered when its body ends; atomic because the two happen on
// different threads.
std::atomic<int> g_receiversRunning{0};

const NetSystem kRealCalls = {MessageBoxW, socket, bind, listen, accept, send, sendto};
// A changeable copy of the table above: NetSystemCalls hands it out by reference, so an entry can
// be replaced, and RestoreNetSystemCalls copies the real calls back.
NetSystem g_calls = kRealCalls;

// Waits on the window's thread without taking input or posted messages
// (no command or notification runs meanwhile), but answers messages sent to
// the window: the workers' calls into it go on, and the window's texts stay
// readable.
void PauseWindowThread(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) break;
        // Wakes early for a sent message, so the remaining time is worked out again on each round;
        // otherwise it returns when that time is up.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_SENDMESSAGE);
        MSG msg;
        // The peek is what runs the pending sent messages. PM_NOREMOVE leaves posted messages in
        // the queue for the normal loop.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The receive worker's socket calls, and its stop.
class SocketReceiver : public NetReceiveLink {
public:
    // Keeps references only, so the session's socket field, the pane's receive path and the stop
    // signal must all outlive the worker's loop.
    SocketReceiver(const std::atomic<SOCKET>& data, panes::ReceivePath& receive, const platform::StopSignal& stop)
        : data_(data), receive_(receive), stop_(stop) {}
    bool Running() override { return !stop_.Raised(); }
    long Receive(uint8_t* buffer, size_t count) override {
        const SOCKET s = data_.load();  // the data socket as it is now
        // Between two clients of a server the field holds no socket. That gives -1, the value recv
        // also returns on failure, while 0 stays the mark of a connection closed in order.
        if (s == INVALID_SOCKET) return -1;
        return recv(s, reinterpret_cast<char*>(buffer), static_cast<int>(count), 0);
    }
    void Deliver(const uint8_t* bytes, size_t count) override { receive_.OnChunk(bytes, count, &stop_); }
    void Idle() override { Sleep(1); }

private:
    const std::atomic<SOCKET>& data_;
    panes::ReceivePath& receive_;
    const platform::StopSignal& stop_;
};

}  // namespace

// Registers the session as the pane's link, through which the pane's sends call LinkView; the
// session must therefore live as long as the pane can send.
NetSession::NetSession(HWND wnd, panes::TerminalPane& pane) : wnd_(wnd), pane_(pane) { pane_.Transmit().SetLink(this); }

const dlgkit::MessageMap* NetSession::GetMessageMap() const {
    static const dlgkit::MessageEntry entries[] = {
        dlgkit::OnCommand<&NetSession::ToggleSession>(IDC_SESSION, dlgkit::kAnyCode),
        dlgkit::OnCommand<&NetSession::OnProtocolChanged>(IDC_PROTOCOL, CBN_SELCHANGE),
        dlgkit::OnCommand<&NetSession::ShowAdapter>(IDC_ADAPTER_LIST, CBN_SELCHANGE),
        dlgkit::OnCommand<&NetSession::ListAdapters>(IDC_REFRESH, dlgkit::kAnyCode),
        dlgkit::OnCommand<&NetSession::OnLocalPortBoxToggled>(IDC_LOCAL_PORT_BOX, dlgkit::kAnyCode),
        dlgkit::OnMessage<&NetSession::OnNetEventMessage>(WM_NET_EVENT),
    };
    static const dlgkit::MessageMap map{nullptr, entries};
    return &map;
}

LRESULT NetSession::OnNetEventMessage(WPARAM wParam, LPARAM lParam) {
    OnNetEvent(wParam, lParam);
    return 0;
}

void NetSession::Enable(int id, bool on) { EnableWindow(GetDlgItem(wnd_, id), on ? TRUE : FALSE); }
void NetSession::SetText(int id, const wchar_t* text) { SetDlgItemTextW(wnd_, id, text); }
void NetSession::SetText(int id, const platform::TextPair& text) { SetText(id, platform::UiWide(text).c_str()); }
void NetSession::SetStatus(const platform::TextPair& text) { SetText(IDC_NET_STATUS, text); }
bool NetSession::BoxChecked() { return IsDlgButtonChecked(wnd_, IDC_LOCAL_PORT_BOX) == BST_CHECKED; }
void NetSession::Error(const platform::TextPair& text) {
    NetSystemCalls().messageBox(wnd_, platform::UiWide(text).c_str(), platform::UiWide(lbtext::kErrorCaption).c_str(),
                                MB_OK | MB_ICONERROR);
}

ProtocolMode NetSession::SelectedMode() {
    const LRESULT sel = SendDlgItemMessageW(wnd_, IDC_PROTOCOL, CB_GETCURSEL, 0, 0);
    // With nothing selected the list answers CB_ERR, which is negative. The range test also
    // guarantees that the cast below yields one of the three modes.
    if (sel < 0 || sel > 2) return ProtocolMode::TcpServer;
    return static_cast<ProtocolMode>(sel);
}

// A port field: its first 7 characters read as atoi reads them.
int NetSession::ReadPortField(int id) {
    // Room for 7 characters and the terminator; the call cuts longer text to fit. The zero fill
    // makes an unread field an empty string, which converts to 0 and fails PortInRange.
    char text[kPortFieldChars + 1] = {};
    GetDlgItemTextA(wnd_, id, text, static_cast<int>(sizeof text));
    return PortFieldValue(text);
}

void NetSession::ApplyProtocolMode() {
    // The box is read before the plan rewrites it. Ticked, the plan returns no port text and the
    // typed port stays; unticked, the field gets the mode's default text.
    const ModeFields f = PlanProtocolMode(SelectedMode(), BoxChecked());
    SetText(IDC_SESSION, platform::BytesToWide(f.caption, CP_UTF8).c_str());
    if (f.localPortText) SetText(IDC_LOCAL_PORT, platform::BytesToWide(f.localPortText, CP_UTF8).c_str());
    CheckDlgButton(wnd_, IDC_LOCAL_PORT_BOX, f.boxChecked ? BST_CHECKED : BST_UNCHECKED);
    Enable(IDC_LOCAL_PORT_BOX, f.boxEnabled);
    Enable(IDC_LOCAL_PORT, f.localPortEnabled);
    Enable(IDC_TARGET_IP, f.targetEnabled);
    Enable(IDC_TARGET_PORT, f.targetEnabled);
}

void NetSession::StopNetSendJob() {
    // The send worker takes its sockets from LinkView, so callers do this before they close the
    // data socket.
    if (pane_.Transmit().SendJobRunning()) pane_.Transmit().StopSendJob();
}

// False as soon as a stop is requested, although the worker object still exists until
// FinishNetReceiver removes it.
bool NetSession::ReceiverRunning() const { return receiver_ && !receiver_->StopRequested(); }

// Starts the receive worker, unless one is running: that one already follows
// the data socket, and a second must never read beside it.
void NetSession::StartNetReceiver() {
    // Tests the object, not ReceiverRunning: a worker asked to stop but not yet finished may still
    // be inside its loop, and replacing it here would put two readers on one socket.
    if (receiver_) return;
    receiver_ = std::make_unique<platform::Worker>();
    // Counted before the start, since the worker may run to its end and subtract before Start even
    // returns.
    g_receiversRunning.fetch_add(1);
    const bool started = receiver_->Start([this](const platform::StopSignal& stop) {
        // Catching everything here keeps an exception from leaving the thread's body and makes
        // sure the count below is lowered.
        try {
            SocketReceiver receiver(net_.data, pane_.Receive(), stop);
            RunNetReceiver(receiver);
        } catch (...) {
            platform::TraceCaught("network receiver");
        }
        g_receiversRunning.fetch_sub(1);
    });
    if (!started) {
        // The body never ran, so its decrement is made here; dropping the object lets a later open
        // try again.
        g_receiversRunning.fetch_sub(1);
        receiver_.reset();
    }
}

// The receiver's stop request and the 50 ms pause. It is waited for by
// FinishNetReceiver, once its socket is closed: a receive waiting on an open
// socket returns only then.
void NetSession::StopNetReceiver() {
    if (receiver_) receiver_->RequestStop();
    Sleep(50);
}

void NetSession::FinishNetReceiver() {
    if (!receiver_) return;
    receiver_->Finish("network receiver");
    // An empty pointer is what allows StartNetReceiver to start the next worker.
    receiver_.reset();
}

void NetSession::Lock(const std::vector<int>& ids) {
    for (int id : ids) Enable(id, false);
}
void NetSession::Unlock(const std::vector<int>& ids) {
    for (int id : ids) Enable(id, true);
}

void NetSession::OnConnected() {
    Lock(ControlsLockedOnOpen(ProtocolMode::TcpClient));
    SetText(IDC_SESSION, lbtext::kDisconnect);
    SetStatus(lbtext::kNetConnected);
    // Registered before the worker starts, so that its first receive already
    // finds the socket non-blocking and never waits inside recv.
    WSAAsyncSelect(net_.data.load(), wnd_, WM_NET_EVENT, FD_CLOSE);
    StartNetReceiver();
    net_.active.store(true);
    net_.state = NextNetState(net_.state, ProtocolMode::TcpClient, NetEvent::Opened);
}

void NetSession::OpenSession() {
    const ProtocolMode mode = SelectedMode();
    mode_.store(mode);
    uint32_t targetAddress = 0;  // network byte order
    uint16_t targetPort = 0;
    if (mode == ProtocolMode::Udp || mode == ProtocolMode::TcpClient) {
        const int port = ReadPortField(IDC_TARGET_PORT);
        if (!PortInRange(port)) {
            Error(lbtext::kBadPort);
            return;
        }
        targetPort = htons(static_cast<u_short>(port));
        {
            std::lock_guard<std::mutex> lock(net_.remoteLock);
            net_.remote.sin_port = targetPort;
        }
        DWORD address = 0;
        const LRESULT filled =
            SendDlgItemMessageW(wnd_, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        if (filled != 4) {
            Error(lbtext::kBadAddress);
            return;
        }
        targetAddress = htonl(address);
    }
    int localPort = 0;
    if (BoxChecked()) {
        localPort = ReadPortField(IDC_LOCAL_PORT);
        if (!PortInRange(localPort)) {
            Error(lbtext::kBadPort);
            return;
        }
    }
    const NetSystem& sys = NetSystemCalls();
    const SOCKET s = mode == ProtocolMode::Udp ? sys.socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
                                               : sys.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    net_.endpoint.store(s);
    if (s == INVALID_SOCKET) {
        Error(lbtext::kSocketFailed);
        return;
    }
    net_.mode = mode;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(localPort));
    local.sin_addr.s_addr = mode == ProtocolMode::TcpClient ? htonl(INADDR_ANY) : chosenAddress_;
    {
        std::lock_guard<std::mutex> lock(net_.remoteLock);
        net_.remote.sin_family = AF_INET;
        if (mode != ProtocolMode::TcpServer) {
            net_.remote.sin_port = targetPort;
            net_.remote.sin_addr.s_addr = targetAddress;
        }
    }
    const sockaddr* localAddr = reinterpret_cast<const sockaddr*>(&local);

    switch (mode) {
    case ProtocolMode::TcpServer: {
        if (sys.bind(s, localAddr, sizeof local) != 0) {
            const bool inUse = GetLastError() == WSAEADDRINUSE;
            Error(inUse ? lbtext::kPortInUse : lbtext::kConnectFailed);
            closesocket(s);
            net_.endpoint.store(INVALID_SOCKET);
            return;
        }
        WSAAsyncSelect(s, wnd_, WM_NET_EVENT, FD_ACCEPT | FD_CLOSE);
        if (sys.listen(s, 5) != 0) {
            Error(lbtext::kListenFailed);
            closesocket(s);
            net_.endpoint.store(INVALID_SOCKET);
            return;
        }
        net_.active.store(true);
        net_.state = NextNetState(net_.state, mode, NetEvent::Opened);
        SetStatus(lbtext::kNetListening);
        Lock(ControlsLockedOnOpen(mode));
        SetText(IDC_SESSION, lbtext::kDisconnect);
        return;
    }
    case ProtocolMode::TcpClient: {
        net_.data.store(s);
        if (BoxChecked() && bind(s, localAddr, sizeof local) != 0) {
            Error(lbtext::kClientBindFailed);
            closesocket(TakeDataSocket());  // the endpoint field still names the closed socket
            return;
        }
        sockaddr_in remote;
        {
            std::lock_guard<std::mutex> lock(net_.remoteLock);
            remote = net_.remote;
        }
        // Waits for the outcome on the window's thread: the socket is still blocking.
        if (connect(s, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
            const bool inUse = GetLastError() == WSAEADDRINUSE;
            Error(inUse ? lbtext::kPortInUse : lbtext::kConnectFailed);
            closesocket(TakeDataSocket());
            net_.endpoint.store(INVALID_SOCKET);
            return;
        }
        OnConnected();
        return;
    }
    case ProtocolMode::Udp: {
        if (bind(s, localAddr, sizeof local) != 0) {
            Error(lbtext::kUdpBindFailed);
            closesocket(s);
            net_.endpoint.store(INVALID_SOCKET);
            return;
        }
        Lock(ControlsLockedOnOpen(mode));
        net_.data.store(s);
        StartNetReceiver();
        net_.active.store(true);
        net_.state = NextNetState(net_.state, mode, NetEvent::Opened);
        SetStatus(lbtext::kNetUdpOpen);
        SetText(IDC_SESSION, lbtext::kDisconnect);
        return;
    }
    }
}

void NetSession::AcceptClient() {
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET client = NetSystemCalls().accept(net_.endpoint.load(), reinterpret_cast<sockaddr*>(&peer), &length);
    if (client == INVALID_SOCKET) {
        Error(lbtext::kAcceptFailed);
        return;
    }
    // One client is served at a time: a newer client replaces the earlier
    // one, whose connection is closed (a client that reconnects is served at
    // once, and no connection is left open unread).
    const SOCKET earlier = TakeDataSocket();
    if (earlier != INVALID_SOCKET) {
        StopNetSendJob();
        closesocket(earlier);
    }
    net_.data.store(client);
    net_.state = NextNetState(net_.state, net_.mode, NetEvent::ClientAccepted);
    SetStatus(lbtext::kNetClientConnected);
    UpdateWindow(GetDlgItem(wnd_, IDC_NET_STATUS));
    accepting_ = true;
    PauseWindowThread(1000);
    uint8_t address[4];
    memcpy(address, &peer.sin_addr.s_addr, 4);
    SetText(IDC_NET_STATUS, platform::BytesToWide(ClientStatusText(address, ntohs(peer.sin_port)), CP_UTF8).c_str());
    SetText(IDC_SESSION, lbtext::kDisconnect);
    StartNetReceiver();
    WSAAsyncSelect(client, wnd_, WM_NET_EVENT, FD_CLOSE);
    accepting_ = false;
    std::vector<std::pair<WPARAM, LPARAM>> waiting;
    waiting.swap(deferredEvents_);
    for (const auto& e : waiting) OnNetEvent(e.first, e.second);
}

void NetSession::OnPeerClosed(SOCKET s) {
    // Only the current data socket's end counts: a notification left over
    // from a socket already closed or replaced (or an error reported on the
    // listening socket) changes nothing.
    if (s == INVALID_SOCKET || s != net_.data.load()) return;
    const NetState next = NextNetState(net_.state, net_.mode, NetEvent::PeerClosed);
    if (next == net_.state) return;
    StopNetSendJob();
    if (net_.mode == ProtocolMode::TcpClient) {
        Unlock(ControlsUnlockedOnServerGone());
        ApplyProtocolMode();
        net_.active.store(false);
        closesocket(TakeDataSocket());
        SetStatus(lbtext::kNetServerGone);  // the endpoint field keeps naming the socket until the next open
    } else {
        SetStatus(lbtext::kNetClientGone);
        closesocket(TakeDataSocket());
    }
    net_.state = next;
}

NetSystem& NetSystemCalls() { return g_calls; }
void RestoreNetSystemCalls() { g_calls = kRealCalls; }
int NetReceiversRunning() { return g_receiversRunning.load(); }

void NetSession::Init() {
    HWND wnd = wnd_;
    SendDlgItemMessageW(wnd, IDC_PROTOCOL, CB_RESETCONTENT, 0, 0);
    for (const char* entry : kProtocolEntries)
        SendDlgItemMessageW(wnd, IDC_PROTOCOL, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(platform::BytesToWide(entry, CP_UTF8).c_str()));
    SetText(IDC_TARGET_PORT, L"8800");
    SetText(pane_.Ids().interval, L"500");
    SetText(IDC_LOCAL_PORT, L"8801");
    SendDlgItemMessageW(wnd, IDC_PROTOCOL, CB_SETCURSEL, static_cast<WPARAM>(ProtocolMode::TcpServer), 0);
    OnProtocolChanged();
    ListAdapters();
    WSADATA data;
    WSAStartup(2, &data);  // version 2.0; a failure shows later as socket errors
}

void NetSession::ListAdapters() {
    SendDlgItemMessageW(wnd_, IDC_ADAPTER_LIST, CB_RESETCONTENT, 0, 0);
    adapters_.Clear();
    std::vector<platform::AdapterInfo> listed;
    platform::ListAdapters(listed);
    int n = 1;
    for (const platform::AdapterInfo& a : listed) {
        // Stops at the first entry the table refuses. List position and table index must stay
        // equal, since ShowAdapter uses the selected position as the index.
        if (!adapters_.Add(a.description.c_str(), a.address.c_str(), a.mac, a.macLength)) break;
        const std::string entry = platform::NumberedAdapterEntry(n++, adapters_.At(adapters_.Count() - 1)->description,
                                                                 platform::AcpLeadBytes());
        SendDlgItemMessageW(wnd_, IDC_ADAPTER_LIST, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(platform::BytesToWide(entry).c_str()));
    }
    SendDlgItemMessageW(wnd_, IDC_ADAPTER_LIST, CB_SETCURSEL, 0, 0);
    ShowAdapter();
}

void NetSession::ShowAdapter() {
    const LRESULT sel = SendDlgItemMessageW(wnd_, IDC_ADAPTER_LIST, CB_GETCURSEL, 0, 0);
    const AdapterEntry* e = sel < 0 ? nullptr : adapters_.At(static_cast<size_t>(sel));
    if (!e) {
        // No adapter: nothing to show; the chosen and target addresses stay.
        SetText(IDC_ADAPTER_INFO, L"");
    } else {
        uint8_t b[4] = {0, 0, 0, 0};
        ParseDottedIPv4(e->address, b);
        // The octets are copied in order, first one first, which is network byte order on any
        // machine.
        memcpy(&chosenAddress_, b, 4);
        SendDlgItemMessageW(wnd_, IDC_TARGET_IP, IPM_SETADDRESS, 0, MAKEIPADDRESS(b[0], b[1], b[2], b[3]));
        SetText(IDC_ADAPTER_INFO, platform::BytesToWide(AdapterInfoText(e->address, e->mac)).c_str());
    }
    SetFocus(GetDlgItem(wnd_, IDC_ADAPTER_LIST));
}

void NetSession::OnProtocolChanged() {
    const ProtocolMode mode = SelectedMode();
    mode_.store(mode);
    if (mode == ProtocolMode::Udp || mode == ProtocolMode::TcpClient)
        CheckDlgButton(wnd_, IDC_LOCAL_PORT_BOX, BST_UNCHECKED);
    ApplyProtocolMode();
}

// Fixed local port on: the typed port, starting from 8801; off: the system
// chooses ("随机", lbtext::kAnyLocalPort).
void NetSession::OnLocalPortBoxToggled() {
    if (BoxChecked()) {
        Enable(IDC_LOCAL_PORT, true);
        SetText(IDC_LOCAL_PORT, L"8801");
    } else {
        SetText(IDC_LOCAL_PORT, lbtext::kAnyLocalPort);
        Enable(IDC_LOCAL_PORT, false);
    }
}

void NetSession::ToggleSession() {
    if (net_.active.load())
        CloseSession();
    else
        OpenSession();
}

void NetSession::CloseSession() {
    if (!net_.active.load()) {
        // A client session whose server went away leaves its worker polling
        // the closed socket; it ends here too, so that none is left.
        if (receiver_) {
            StopNetReceiver();
            FinishNetReceiver();
        }
        return;
    }
    StopNetSendJob();
    if (ReceiverRunning()) StopNetReceiver();
    Unlock(ControlsUnlockedOnClose());
    ApplyProtocolMode();
    const SOCKET data = TakeDataSocket();
    const SOCKET endpoint = net_.endpoint.load();
    if (data != INVALID_SOCKET) closesocket(data);
    if (endpoint != INVALID_SOCKET && endpoint != data) closesocket(endpoint);
    SetStatus(lbtext::kNetClosed);
    net_.endpoint.store(INVALID_SOCKET);
    net_.active.store(false);
    net_.state = NextNetState(net_.state, net_.mode, NetEvent::Closed);
    FinishNetReceiver();
}

void NetSession::OnNetEvent(WPARAM wParam, LPARAM lParam) {
    if (accepting_) {
        deferredEvents_.emplace_back(wParam, lParam);
        return;
    }
    const SOCKET s = static_cast<SOCKET>(wParam);
    switch (ClassifyNetEvent(static_cast<uint32_t>(lParam))) {
    case NetEventAction::Accept:
        // Only the listening socket of an open server announces clients; an
        // announcement left over from a server already closed is dropped.
        if (s == net_.endpoint.load() && net_.active.load() &&
            NextNetState(net_.state, net_.mode, NetEvent::ClientAccepted) == NetState::Serving)
            AcceptClient();
        break;
    case NetEventAction::PeerClosed: OnPeerClosed(s); break;
    case NetEventAction::Ignore: break;
    }
}

NetLinkView NetSession::LinkView() const {
    NetLinkView v{};
    v.endpoint = net_.endpoint.load();
    v.data = net_.data.load();
    v.active = net_.active.load();
    {
        std::lock_guard<std::mutex> lock(net_.remoteLock);
        v.remote = net_.remote;
    }
    v.mode = mode_.load();
    return v;
}

panes::LinkKind NetSession::Kind() const {
    return mode_.load() == ProtocolMode::Udp ? panes::LinkKind::Udp : panes::LinkKind::Tcp;
}

bool NetSession::Ready() const {
    return net_.endpoint.load() != INVALID_SOCKET &&
           (mode_.load() != ProtocolMode::TcpServer || net_.data.load() != INVALID_SOCKET);
}

const char* NetSession::NotReadyText() const { return platform::UiText(lbtext::kNoClient); }

const char* NetSession::Check(panes::SendCheck point) const {
    const bool start = point == panes::SendCheck::TextStart || point == panes::SendCheck::FileStart;
    if (start && !Ready()) return NotReadyText();
    const bool write = point == panes::SendCheck::TextWrite || point == panes::SendCheck::FileStart;
    if (write && !net_.active.load()) return platform::UiText(lbtext::kNoConnection);
    return nullptr;
}

SOCKET NetSession::TakeDataSocket() {
    std::lock_guard<std::mutex> hold(net_.dataUse);
    return net_.data.exchange(INVALID_SOCKET);
}

long NetSession::Write(const char* bytes, size_t count) {
    std::lock_guard<std::mutex> hold(net_.dataUse);
    const SOCKET s = net_.data.load();
    if (s == INVALID_SOCKET) return 0;
    int r = SOCKET_ERROR;
    if (mode_.load() == ProtocolMode::Udp) {
        sockaddr_in remote;
        {
            std::lock_guard<std::mutex> lock(net_.remoteLock);
            remote = net_.remote;
        }
        r = NetSystemCalls().sendto(s, bytes, static_cast<int>(count), 0, reinterpret_cast<const sockaddr*>(&remote),
                                    sizeof remote);
    } else {
        r = NetSystemCalls().send(s, bytes, static_cast<int>(count), 0);
    }
    return r == SOCKET_ERROR ? 0 : r;
}
