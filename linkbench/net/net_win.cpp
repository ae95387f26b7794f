// Network pane: the local adapters, the protocol modes and the sessions
// (TCP server, TCP client, UDP endpoint), their socket notifications and the
// receive worker that reads the data socket.
#include "linkbench/shell/app_win.h"

#include <commctrl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "linkbench/net/adapters.h"
#include "linkbench/net/net_receiver.h"
#include "linkbench/net/net_system_win.h"
#include "linkbench/net/port_field.h"
#include "linkbench/net/session_state.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "platform/adapters_win.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"

namespace {

const wchar_t kPortError[] = L"本地端口号输入有误！\n请重新输入。(建议使用:5000~65535)";
const wchar_t kConnectError[] = L"连接至服务器失败！\n请检查服务器IP及端口号是否正确。";
const wchar_t kPortInUse[] = L"本地端口已使用，请更换端口号！";

HWND g_wnd = nullptr;       // window's thread only
AdapterTable g_adapters;    // window's thread only
uint32_t g_chosenAddress = 0;   // chosen adapter's address, network byte order; window's thread only
// The protocol list's selection, kept for the send worker (it changes only
// on the window's thread, while no session is active).
std::atomic<int> g_mode{static_cast<int>(ProtocolMode::TcpServer)};

panes::TerminalPane* g_pane = nullptr;   // the network terminal pane; window's thread sets it at start

// The argument block of the receive worker.
struct ReceiveBlock {
    std::atomic<bool> running{false};
    // Raised at every start: a worker of an earlier start never runs on
    // after a later one began, however late it sees its cleared flag.
    std::atomic<unsigned> generation{0};
};

// The session. Fields read by the workers are atomic (or, for the remote
// address, copied under its lock); the rest belong to the window's thread.
struct NetSession {
    std::atomic<SOCKET> endpoint{INVALID_SOCKET};
    std::atomic<SOCKET> data{INVALID_SOCKET};
    std::atomic<bool> active{false};
    std::mutex remoteLock;
    sockaddr_in remote{};
    ReceiveBlock rx;
    HANDLE receiver = nullptr;                  // the running worker, if any
    NetState state = NetState::Idle;
    ProtocolMode mode = ProtocolMode::TcpServer;   // the mode the session was opened in
};
NetSession g_net;
std::atomic<int> g_receiversRunning{0};

const NetSystem kRealCalls = {MessageBoxW};
NetSystem g_calls = kRealCalls;

// The session as the pane's sends see it.
class SessionLink : public panes::NetLink {
public:
    panes::NetLinkView LinkView() const override { return ::NetLink(); }
};
const SessionLink kLink;

void Enable(int id, bool on) { EnableWindow(GetDlgItem(g_wnd, id), on ? TRUE : FALSE); }
void SetText(int id, const wchar_t* text) { SetDlgItemTextW(g_wnd, id, text); }
void SetStatus(const wchar_t* text) { SetText(IDC_NET_STATUS, text); }
bool BoxChecked() { return IsDlgButtonChecked(g_wnd, IDC_LOCAL_PORT_BOX) == BST_CHECKED; }
void Error(const wchar_t* text) { NetSystemCalls().messageBox(g_wnd, text, L"错误", MB_OK | MB_ICONERROR); }

ProtocolMode SelectedMode() {
    const LRESULT sel = SendDlgItemMessageW(g_wnd, IDC_PROTOCOL, CB_GETCURSEL, 0, 0);
    if (sel < 0 || sel > 2) return ProtocolMode::TcpServer;
    return static_cast<ProtocolMode>(sel);
}

// A port field: its first 7 characters read as atoi reads them.
int ReadPortField(int id) {
    char text[kPortFieldChars + 1] = {};
    GetDlgItemTextA(g_wnd, id, text, static_cast<int>(sizeof text));
    return PortFieldValue(text);
}

void ApplyProtocolMode() {
    const ModeFields f = PlanProtocolMode(SelectedMode(), BoxChecked());
    SetText(IDC_SESSION, platform::BytesToWide(f.caption, CP_UTF8).c_str());
    if (f.localPortText) SetText(IDC_LOCAL_PORT, platform::BytesToWide(f.localPortText, CP_UTF8).c_str());
    CheckDlgButton(g_wnd, IDC_LOCAL_PORT_BOX, f.boxChecked ? BST_CHECKED : BST_UNCHECKED);
    Enable(IDC_LOCAL_PORT_BOX, f.boxEnabled);
    Enable(IDC_LOCAL_PORT, f.localPortEnabled);
    Enable(IDC_TARGET_IP, f.targetEnabled);
    Enable(IDC_TARGET_PORT, f.targetEnabled);
}

// Waits on the window's thread without taking input or posted messages
// (no command or notification runs meanwhile), but answers messages sent to
// the window: the workers' calls into it go on, and the window's texts stay
// readable.
void PauseWindowThread(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// ---- receive worker ----------------------------------------------------------

class SocketReceiver : public NetReceiveLink {
public:
    explicit SocketReceiver(unsigned generation) : generation_(generation) {}
    bool Running() override { return g_net.rx.running.load() && g_net.rx.generation.load() == generation_; }
    long Receive(uint8_t* buffer, size_t count) override {
        const SOCKET s = g_net.data.load();   // the data socket as it is now
        if (s == INVALID_SOCKET) return -1;
        return recv(s, reinterpret_cast<char*>(buffer), static_cast<int>(count), 0);
    }
    void Deliver(const uint8_t* bytes, size_t count) override {
        g_pane->Receive().OnChunk(bytes, count, nullptr);
    }
    void Idle() override { Sleep(1); }

private:
    unsigned generation_;
};

DWORD WINAPI NetReceiver(LPVOID arg) {
    try {
        SocketReceiver receiver(static_cast<unsigned>(reinterpret_cast<uintptr_t>(arg)));
        RunNetReceiver(receiver);
    } catch (...) {
        // A worker ends quietly; nothing may cross the thread's entry.
        platform::TraceCaught("network receiver");
    }
    g_receiversRunning.fetch_sub(1);
    return 0;
}

// Sets the running flag and starts the worker, unless one is running: that
// one already follows the data socket, and a second must never read beside it.
void StartNetReceiver() {
    if (g_net.receiver) return;
    const unsigned generation = g_net.rx.generation.fetch_add(1) + 1;
    g_net.rx.running.store(true);
    g_receiversRunning.fetch_add(1);
    g_net.receiver = CreateThread(nullptr, 0, NetReceiver, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(generation)), 0,
                                  nullptr);
    if (!g_net.receiver) {
        g_receiversRunning.fetch_sub(1);
        g_net.rx.running.store(false);
    }
}

void StopNetReceiver() {
    g_net.rx.running.store(false);
    Sleep(50);
    if (g_net.receiver) CloseHandle(g_net.receiver);   // released, not joined
    g_net.receiver = nullptr;
}

void StopNetSendJob() {
    if (g_pane && g_pane->Transmit().SendJobRunning()) g_pane->Transmit().StopSendJob();
}

void Lock(const std::vector<int>& ids) {
    for (int id : ids) Enable(id, false);
}
void Unlock(const std::vector<int>& ids) {
    for (int id : ids) Enable(id, true);
}

void OnConnected() {
    Lock(ControlsLockedOnOpen(ProtocolMode::TcpClient));
    SetText(IDC_SESSION, L"断开");
    SetStatus(L"网络状态：已连接至目标IP服务器");
    // Registered before the worker starts, so that its first receive already
    // finds the socket non-blocking and never waits inside recv.
    WSAAsyncSelect(g_net.data.load(), g_wnd, WM_NET_EVENT, FD_CLOSE);
    StartNetReceiver();
    g_net.active.store(true);
    g_net.state = NextNetState(g_net.state, ProtocolMode::TcpClient, NetEvent::Opened);
}

void OpenSession() {
    const ProtocolMode mode = SelectedMode();
    g_mode.store(static_cast<int>(mode));
    uint32_t targetAddress = 0;   // network byte order
    uint16_t targetPort = 0;
    if (mode == ProtocolMode::Udp || mode == ProtocolMode::TcpClient) {
        const int port = ReadPortField(IDC_TARGET_PORT);
        if (!PortInRange(port)) {
            Error(kPortError);
            return;
        }
        targetPort = htons(static_cast<u_short>(port));
        {
            std::lock_guard<std::mutex> lock(g_net.remoteLock);
            g_net.remote.sin_port = targetPort;
        }
        DWORD address = 0;
        const LRESULT filled = SendDlgItemMessageW(g_wnd, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        if (filled != 4) {
            Error(L"IP地址输入有误，请重新输入。");
            return;
        }
        targetAddress = htonl(address);
    }
    int localPort = 0;
    if (BoxChecked()) {
        localPort = ReadPortField(IDC_LOCAL_PORT);
        if (!PortInRange(localPort)) {
            Error(kPortError);
            return;
        }
    }
    const SOCKET s = mode == ProtocolMode::Udp ? socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) : socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    g_net.endpoint.store(s);
    if (s == INVALID_SOCKET) {
        Error(L"创建套接字失败！");
        return;
    }
    g_net.mode = mode;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(localPort));
    local.sin_addr.s_addr = mode == ProtocolMode::TcpClient ? htonl(INADDR_ANY) : g_chosenAddress;
    {
        std::lock_guard<std::mutex> lock(g_net.remoteLock);
        g_net.remote.sin_family = AF_INET;
        if (mode != ProtocolMode::TcpServer) {
            g_net.remote.sin_port = targetPort;
            g_net.remote.sin_addr.s_addr = targetAddress;
        }
    }
    const sockaddr* localAddr = reinterpret_cast<const sockaddr*>(&local);

    switch (mode) {
    case ProtocolMode::TcpServer: {
        if (bind(s, localAddr, sizeof local) != 0) {
            const bool inUse = GetLastError() == WSAEADDRINUSE;
            Error(inUse ? kPortInUse : kConnectError);
            closesocket(s);
            g_net.endpoint.store(INVALID_SOCKET);
            return;
        }
        WSAAsyncSelect(s, g_wnd, WM_NET_EVENT, FD_ACCEPT | FD_CLOSE);
        if (listen(s, 5) != 0) {
            Error(L"监听失败！");
            closesocket(s);
            g_net.endpoint.store(INVALID_SOCKET);
            return;
        }
        g_net.active.store(true);
        g_net.state = NextNetState(g_net.state, mode, NetEvent::Opened);
        SetStatus(L"网络状态：TCP服务器监听中...");
        Lock(ControlsLockedOnOpen(mode));
        SetText(IDC_SESSION, L"断开");
        return;
    }
    case ProtocolMode::TcpClient: {
        g_net.data.store(s);
        if (BoxChecked() && bind(s, localAddr, sizeof local) != 0) {
            Error(L"地址或端口号绑定失败！");
            closesocket(s);
            g_net.data.store(INVALID_SOCKET);   // the endpoint field still names the closed socket
            return;
        }
        sockaddr_in remote;
        {
            std::lock_guard<std::mutex> lock(g_net.remoteLock);
            remote = g_net.remote;
        }
        // Waits for the outcome on the window's thread: the socket is still blocking.
        if (connect(s, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
            const bool inUse = GetLastError() == WSAEADDRINUSE;
            Error(inUse ? kPortInUse : kConnectError);
            closesocket(s);
            g_net.endpoint.store(INVALID_SOCKET);
            g_net.data.store(INVALID_SOCKET);
            return;
        }
        OnConnected();
        return;
    }
    case ProtocolMode::Udp: {
        if (bind(s, localAddr, sizeof local) != 0) {
            Error(L"地址绑定失败！");
            closesocket(s);
            g_net.endpoint.store(INVALID_SOCKET);
            return;
        }
        Lock(ControlsLockedOnOpen(mode));
        g_net.data.store(s);
        StartNetReceiver();
        g_net.active.store(true);
        g_net.state = NextNetState(g_net.state, mode, NetEvent::Opened);
        SetStatus(L"网络状态：UDP服务器创建成功");
        SetText(IDC_SESSION, L"断开");
        return;
    }
    }
}

// Socket notifications that arrive while a client is being taken. The pause
// between the two status texts answers sent messages, and a worker's warning
// box shown meanwhile runs a message loop of its own, which would hand this
// window the next notification before the client is taken. Such
// notifications wait here and are handled, in their order, once it is.
bool g_accepting = false;   // window's thread only
std::vector<std::pair<WPARAM, LPARAM>> g_deferredEvents;   // window's thread only

void AcceptClient() {
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET client = accept(g_net.endpoint.load(), reinterpret_cast<sockaddr*>(&peer), &length);
    if (client == INVALID_SOCKET) {
        Error(L"连接失败！");
        return;
    }
    // One client is served at a time: a newer client replaces the earlier
    // one, whose connection is closed (a client that reconnects is served at
    // once, and no connection is left open unread).
    const SOCKET earlier = g_net.data.exchange(INVALID_SOCKET);
    if (earlier != INVALID_SOCKET) {
        StopNetSendJob();
        closesocket(earlier);
    }
    g_net.data.store(client);
    g_net.state = NextNetState(g_net.state, g_net.mode, NetEvent::ClientAccepted);
    SetStatus(L"网络状态：客户端已连接至本服务器");
    UpdateWindow(GetDlgItem(g_wnd, IDC_NET_STATUS));
    g_accepting = true;
    PauseWindowThread(1000);
    uint8_t address[4];
    memcpy(address, &peer.sin_addr.s_addr, 4);
    SetStatus(platform::BytesToWide(ClientStatusText(address, ntohs(peer.sin_port)), CP_UTF8).c_str());
    SetText(IDC_SESSION, L"断开");
    StartNetReceiver();
    WSAAsyncSelect(client, g_wnd, WM_NET_EVENT, FD_CLOSE);
    g_accepting = false;
    std::vector<std::pair<WPARAM, LPARAM>> waiting;
    waiting.swap(g_deferredEvents);
    for (const auto& e : waiting) OnNetEvent(e.first, e.second);
}

void OnPeerClosed(SOCKET s) {
    // Only the current data socket's end counts: a notification left over
    // from a socket already closed or replaced (or an error reported on the
    // listening socket) changes nothing.
    if (s == INVALID_SOCKET || s != g_net.data.load()) return;
    const NetState next = NextNetState(g_net.state, g_net.mode, NetEvent::PeerClosed);
    if (next == g_net.state) return;
    StopNetSendJob();
    if (g_net.mode == ProtocolMode::TcpClient) {
        Unlock(ControlsUnlockedOnServerGone());
        ApplyProtocolMode();
        g_net.active.store(false);
        closesocket(s);
        SetStatus(L"网络状态：服务器已断开连接");
        g_net.data.store(INVALID_SOCKET);   // the endpoint field keeps naming it until the next open
    } else {
        SetStatus(L"客户端断开连接，服务器监听中...");
        closesocket(s);
        g_net.data.store(INVALID_SOCKET);
    }
    g_net.state = next;
}

}  // namespace

NetSystem& NetSystemCalls() { return g_calls; }
void RestoreNetSystemCalls() { g_calls = kRealCalls; }
int NetReceiversRunning() { return g_receiversRunning.load(); }

void InitNetPane(HWND wnd, panes::TerminalPane& pane) {
    g_wnd = wnd;
    g_pane = &pane;
    pane.Transmit().SetLink(&kLink);
    SendDlgItemMessageW(wnd, IDC_PROTOCOL, CB_RESETCONTENT, 0, 0);
    for (const char* entry : kProtocolEntries)
        SendDlgItemMessageW(wnd, IDC_PROTOCOL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::BytesToWide(entry, CP_UTF8).c_str()));
    SetText(IDC_TARGET_PORT, L"8800");
    SetText(IDC_N_INTERVAL, L"500");
    SetText(IDC_LOCAL_PORT, L"8801");
    SendDlgItemMessageW(wnd, IDC_PROTOCOL, CB_SETCURSEL, static_cast<WPARAM>(ProtocolMode::TcpServer), 0);
    OnProtocolChanged();
    ListAdapters();
    WSADATA data;
    WSAStartup(2, &data);   // version 2.0; a failure shows later as socket errors
}

void ListAdapters() {
    SendDlgItemMessageW(g_wnd, IDC_ADAPTER_LIST, CB_RESETCONTENT, 0, 0);
    g_adapters.Clear();
    std::vector<platform::AdapterInfo> listed;
    platform::ListAdapters(listed);
    int n = 1;
    for (const platform::AdapterInfo& a : listed) {
        if (!g_adapters.Add(a.description.c_str(), a.address.c_str(), a.mac, a.macLength)) break;
        const std::string entry =
            platform::NumberedAdapterEntry(n++, g_adapters.At(g_adapters.Count() - 1)->description, platform::AcpLeadBytes());
        SendDlgItemMessageW(g_wnd, IDC_ADAPTER_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::BytesToWide(entry).c_str()));
    }
    SendDlgItemMessageW(g_wnd, IDC_ADAPTER_LIST, CB_SETCURSEL, 0, 0);
    ShowAdapter();
}

void ShowAdapter() {
    const LRESULT sel = SendDlgItemMessageW(g_wnd, IDC_ADAPTER_LIST, CB_GETCURSEL, 0, 0);
    const AdapterEntry* e = sel < 0 ? nullptr : g_adapters.At(static_cast<size_t>(sel));
    if (!e) {
        // No adapter: nothing to show; the chosen and target addresses stay.
        SetText(IDC_ADAPTER_INFO, L"");
    } else {
        uint8_t b[4] = {0, 0, 0, 0};
        ParseDottedIPv4(e->address, b);
        memcpy(&g_chosenAddress, b, 4);
        SendDlgItemMessageW(g_wnd, IDC_TARGET_IP, IPM_SETADDRESS, 0, MAKEIPADDRESS(b[0], b[1], b[2], b[3]));
        SetText(IDC_ADAPTER_INFO, platform::BytesToWide(AdapterInfoText(e->address, e->mac)).c_str());
    }
    SetFocus(GetDlgItem(g_wnd, IDC_ADAPTER_LIST));
}

void OnProtocolChanged() {
    const ProtocolMode mode = SelectedMode();
    g_mode.store(static_cast<int>(mode));
    if (mode == ProtocolMode::Udp || mode == ProtocolMode::TcpClient)
        CheckDlgButton(g_wnd, IDC_LOCAL_PORT_BOX, BST_UNCHECKED);
    ApplyProtocolMode();
}

// Fixed local port on: the typed port, starting from 8801; off: the system
// chooses ("随机").
void OnLocalPortBoxToggled() {
    if (BoxChecked()) {
        Enable(IDC_LOCAL_PORT, true);
        SetText(IDC_LOCAL_PORT, L"8801");
    } else {
        SetText(IDC_LOCAL_PORT, L"随机");
        Enable(IDC_LOCAL_PORT, false);
    }
}

void ToggleSession() {
    if (g_net.active.load())
        CloseSession();
    else
        OpenSession();
}

void CloseSession() {
    if (!g_net.active.load()) {
        // A client session whose server went away leaves its worker polling
        // the closed socket; it ends here too, so that none is left.
        if (g_net.receiver) StopNetReceiver();
        return;
    }
    StopNetSendJob();
    if (g_net.rx.running.load()) StopNetReceiver();
    Unlock(ControlsUnlockedOnClose());
    ApplyProtocolMode();
    const SOCKET data = g_net.data.load();
    const SOCKET endpoint = g_net.endpoint.load();
    if (data != INVALID_SOCKET) closesocket(data);
    if (endpoint != INVALID_SOCKET && endpoint != data) closesocket(endpoint);
    SetStatus(L"网络状态：连接已断开");
    g_net.endpoint.store(INVALID_SOCKET);
    g_net.data.store(INVALID_SOCKET);
    g_net.active.store(false);
    g_net.state = NextNetState(g_net.state, g_net.mode, NetEvent::Closed);
}

void OnNetEvent(WPARAM wParam, LPARAM lParam) {
    if (g_accepting) {
        g_deferredEvents.emplace_back(wParam, lParam);
        return;
    }
    const SOCKET s = static_cast<SOCKET>(wParam);
    switch (ClassifyNetEvent(static_cast<uint32_t>(lParam))) {
    case NetEventAction::Accept:
        // Only the listening socket of an open server announces clients; an
        // announcement left over from a server already closed is dropped.
        if (s == g_net.endpoint.load() && g_net.active.load() &&
            NextNetState(g_net.state, g_net.mode, NetEvent::ClientAccepted) == NetState::Serving)
            AcceptClient();
        break;
    case NetEventAction::PeerClosed: OnPeerClosed(s); break;
    case NetEventAction::Ignore: break;
    }
}

panes::NetLinkView NetLink() {
    panes::NetLinkView v{};
    v.endpoint = g_net.endpoint.load();
    v.data = g_net.data.load();
    v.active = g_net.active.load();
    {
        std::lock_guard<std::mutex> lock(g_net.remoteLock);
        v.remote = g_net.remote;
    }
    v.mode = g_mode.load();
    return v;
}
