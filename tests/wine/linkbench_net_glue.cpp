// The network pane's glue on a window of its own, with real sockets on the
// adapters of the test's namespace and on 127.0.0.1: the mode fields, the
// port and address checks, each session kind from open to close, the server's
// clients coming, going and replacing one another, left-over notifications,
// and the receive worker's lifetime.
#include "linkbench/net/net_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "linkbench/net/net_system_win.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "linkbench/resources/texts.h"
#include "linkbench/shell/messages_win.h"
#include "platform/ui_text_win.h"
#include "tests/unit/linkbench/english_ui.h"
#include "tests/wine/glue_support.h"

namespace {

NetSession* g_net = nullptr;  // the session of the running test's window

LRESULT CALLBACK PaneProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_EVENT) {
        if (g_net) g_net->OnNetEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

const wchar_t kPortError[] = L"本地端口号输入有误！\n请重新输入。(建议使用:5000~65535)";
const wchar_t kConnectError[] = L"连接至服务器失败！\n请检查服务器IP及端口号是否正确。";

// A port that nothing uses at the moment on the address.
u_short FreePort(int type, uint32_t addressNet) {
    SOCKET s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = addressNet;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    closesocket(s);
    return ntohs(a.sin_port);
}

sockaddr_in Address(uint32_t addressNet, u_short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = addressNet;
    a.sin_port = htons(port);
    return a;
}

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Socket calls that fail as the system may make them fail; the socket a
// failing bind or listen was given is kept, to see that it gets closed.
SOCKET g_refusedSocket = INVALID_SOCKET;
SOCKET WSAAPI NoSocket(int, int, int) {
    WSASetLastError(WSAEMFILE);
    return INVALID_SOCKET;
}
int WSAAPI BindAddressGone(SOCKET s, const sockaddr*, int) {
    g_refusedSocket = s;
    WSASetLastError(WSAEADDRNOTAVAIL);
    return SOCKET_ERROR;
}
int WSAAPI ListenRefused(SOCKET s, int) {
    g_refusedSocket = s;
    WSASetLastError(WSAENOBUFS);
    return SOCKET_ERROR;
}
// Takes the waiting connection as the system would (which also lets the
// listening socket announce the next one), drops it and reports a failure.
SOCKET WSAAPI AcceptFails(SOCKET s, sockaddr* address, int* length) {
    const SOCKET taken = accept(s, address, length);
    if (taken != INVALID_SOCKET) closesocket(taken);
    WSASetLastError(WSAENOBUFS);
    return INVALID_SOCKET;
}
bool SocketClosed(SOCKET s) {
    int type = 0;
    int length = sizeof type;
    return getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == SOCKET_ERROR &&
           WSAGetLastError() == WSAENOTSOCK;
}

class NetPaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_INTERNET_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaneProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NetPaneTest";
        RegisterClassW(&wc);
    }
    void SetUp() override {
        wnd_ = CreateWindowExW(0, L"NetPaneTest", L"net", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(wnd_);
        Child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, IDC_ADAPTER_LIST, 200);
        Child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, IDC_PROTOCOL, 200);
        Child(L"BUTTON", L"刷新", BS_PUSHBUTTON, IDC_REFRESH);
        Child(L"EDIT", L"", 0, IDC_LOCAL_PORT);
        Child(L"BUTTON", L"", BS_AUTOCHECKBOX, IDC_LOCAL_PORT_BOX);
        Child(L"BUTTON", L"创建", BS_PUSHBUTTON | BS_MULTILINE, IDC_SESSION);
        Child(WC_IPADDRESSW, L"", 0, IDC_TARGET_IP);
        Child(L"EDIT", L"", 0, IDC_TARGET_PORT);
        Child(L"STATIC", L"", SS_CENTER, IDC_ADAPTER_INFO);
        Child(L"STATIC", L"网络状态：未连接", 0, IDC_NET_STATUS);
        for (int id : {IDC_N_RX_AREA, IDC_N_TX_AREA}) Child(L"EDIT", L"", ES_MULTILINE, id);
        Child(L"EDIT", L"", ES_NUMBER, IDC_N_INTERVAL);
        RecordedBoxes() = &boxes_;
        NetSystemCalls().messageBox = RecordBox;
        pane_ = new panes::TerminalPane(panes::kNetPaneIds, wnd_, platform::UiThread::Current());
        net_ = new NetSession(wnd_, *pane_);
        g_net = net_;
        net_->Init();
        DWORD target = 0;
        SendDlgItemMessageW(wnd_, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&target));
        adapterNet_ = htonl(target);  // the first adapter's address, put into the target field
    }
    void TearDown() override {
        net_->CloseSession();
        for (SOCKET s : sockets_) closesocket(s);
        RestoreNetSystemCalls();
        RecordedBoxes() = nullptr;
        DestroyWindow(wnd_);
        WSACleanup();
    }
    void Child(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int height = 20) {
        MakeChild(wnd_, cls, text, style, id, 100, height);
    }
    std::wstring Text(int id) {
        wchar_t buf[256] = {};
        GetDlgItemTextW(wnd_, id, buf, 256);
        return buf;
    }
    void SetText(int id, const wchar_t* t) { SetDlgItemTextW(wnd_, id, t); }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(wnd_, id)) != FALSE; }
    bool Checked(int id) { return IsDlgButtonChecked(wnd_, id) == BST_CHECKED; }
    void SelectMode(int mode) {
        SendDlgItemMessageW(wnd_, IDC_PROTOCOL, CB_SETCURSEL, mode, 0);
        net_->OnProtocolChanged();
    }
    void ToggleBox() {
        CheckDlgButton(wnd_, IDC_LOCAL_PORT_BOX, Checked(IDC_LOCAL_PORT_BOX) ? BST_UNCHECKED : BST_CHECKED);
        net_->OnLocalPortBoxToggled();
    }
    void SetTarget(uint32_t addressNet, u_short port) {
        SendDlgItemMessageW(wnd_, IDC_TARGET_IP, IPM_SETADDRESS, 0, ntohl(addressNet));
        SetText(IDC_TARGET_PORT, std::to_wstring(port).c_str());
    }
    bool StatusIs(const std::wstring& want, int ms = 3000) {
        return PumpUntil([&] { return Text(IDC_NET_STATUS) == want; }, ms);
    }
    bool ReceiversReach(int n, int ms = 1000) {
        return PumpUntil([&] { return NetReceiversRunning() == n; }, ms);
    }
    // A server that did not open: no socket, the button and status as before
    // the try, and the mode still choosable.
    void ExpectServerIdle() {
        EXPECT_EQ(net_->LinkView().endpoint, INVALID_SOCKET);
        EXPECT_FALSE(net_->LinkView().active);
        EXPECT_EQ(Text(IDC_SESSION), L"监听");
        EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：未连接");
        EXPECT_TRUE(Enabled(IDC_PROTOCOL));
    }
    void ExpectLocked(const std::vector<int>& locked, const std::vector<int>& open) {
        for (int id : locked) EXPECT_FALSE(Enabled(id)) << "control " << id << " should be locked";
        for (int id : open) EXPECT_TRUE(Enabled(id)) << "control " << id << " should be usable";
    }
    SOCKET Keep(SOCKET s) {
        sockets_.push_back(s);
        return s;
    }
    SOCKET Listener(uint32_t addressNet, u_short port) {
        SOCKET s = Keep(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in a = Address(addressNet, port);
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(s, 5), 0);
        return s;
    }
    SOCKET Client(uint32_t addressNet, u_short port) {
        SOCKET s = Keep(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in a = Address(addressNet, port);
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << WSAGetLastError();
        return s;
    }
    static u_short LocalPort(SOCKET s) {
        sockaddr_in a{};
        int len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    // Whether the peer of s has closed: a receive that ends without data.
    bool PeerClosed(SOCKET s, int ms = 2000) {
        DWORD timeout = static_cast<DWORD>(ms);
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        char b;
        return recv(s, &b, 1, 0) == 0;
    }
    bool NoAdapter() { return adapterNet_ == 0; }
    std::wstring ClientStatus(SOCKET client) {
        sockaddr_in a{};
        int len = sizeof a;
        getsockname(client, reinterpret_cast<sockaddr*>(&a), &len);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&a.sin_addr.s_addr);
        return L"客户端IP:" + std::to_wstring(b[0]) + L"." + std::to_wstring(b[1]) + L"." + std::to_wstring(b[2]) +
               L"." + std::to_wstring(b[3]) + L",端口:" + std::to_wstring(ntohs(a.sin_port));
    }

    HWND wnd_ = nullptr;
    // Kept for the test program's life, as the program keeps its own: a
    // worker that ends late still finds its pane.
    panes::TerminalPane* pane_ = nullptr;
    NetSession* net_ = nullptr;
    std::vector<SeenBox> boxes_;
    std::vector<SOCKET> sockets_;
    uint32_t adapterNet_ = 0;
};

TEST_F(NetPaneTest, StartsAsServerOnTheFirstAdapter) {
    EXPECT_EQ(SendDlgItemMessageW(wnd_, IDC_PROTOCOL, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendDlgItemMessageW(wnd_, IDC_PROTOCOL, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(IDC_SESSION), L"监听");
    EXPECT_EQ(Text(IDC_LOCAL_PORT), L"8801");
    EXPECT_TRUE(Enabled(IDC_LOCAL_PORT));
    EXPECT_TRUE(Checked(IDC_LOCAL_PORT_BOX));
    EXPECT_FALSE(Enabled(IDC_LOCAL_PORT_BOX));
    EXPECT_FALSE(Enabled(IDC_TARGET_IP));
    EXPECT_FALSE(Enabled(IDC_TARGET_PORT));
    EXPECT_EQ(Text(IDC_TARGET_PORT), L"8800");
    EXPECT_EQ(Text(IDC_N_INTERVAL), L"500");
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    wchar_t entry[256] = {};
    SendDlgItemMessageW(wnd_, IDC_ADAPTER_LIST, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::wstring(entry).substr(0, 2), L"1.");
    // The address line names the address that went into the target field.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&adapterNet_);
    const std::wstring ip = std::to_wstring(b[0]) + L"." + std::to_wstring(b[1]) + L"." + std::to_wstring(b[2]) + L"." +
                            std::to_wstring(b[3]);
    const std::wstring info = Text(IDC_ADAPTER_INFO);
    ASSERT_EQ(info.size(), (L"IP:" + ip + L" MAC:").size() + 17) << info;
    EXPECT_EQ(info.substr(0, 3 + ip.size() + 5), L"IP:" + ip + L" MAC:");
    const std::wstring mac = info.substr(info.size() - 17);
    for (size_t i = 0; i < mac.size(); ++i) {
        if (i % 3 == 2)
            EXPECT_EQ(mac[i], L'-') << info;
        else
            EXPECT_TRUE(iswxdigit(mac[i]) && !iswlower(mac[i])) << info;
    }
}

TEST_F(NetPaneTest, ModeChangesSetCaptionAndFields) {
    SelectMode(0);  // UDP
    EXPECT_EQ(Text(IDC_SESSION), L"创建");
    EXPECT_FALSE(Checked(IDC_LOCAL_PORT_BOX));
    EXPECT_TRUE(Enabled(IDC_LOCAL_PORT_BOX));
    EXPECT_EQ(Text(IDC_LOCAL_PORT), L"随机");
    EXPECT_FALSE(Enabled(IDC_LOCAL_PORT));
    EXPECT_TRUE(Enabled(IDC_TARGET_IP));
    EXPECT_TRUE(Enabled(IDC_TARGET_PORT));
    ToggleBox();
    EXPECT_EQ(Text(IDC_LOCAL_PORT), L"8801");
    EXPECT_TRUE(Enabled(IDC_LOCAL_PORT));
    SetText(IDC_LOCAL_PORT, L"9000");
    SelectMode(2);  // TCP Client: back to a system-chosen port
    EXPECT_EQ(Text(IDC_SESSION), L"连接");
    EXPECT_FALSE(Checked(IDC_LOCAL_PORT_BOX));
    EXPECT_EQ(Text(IDC_LOCAL_PORT), L"随机");
    ToggleBox();
    SetText(IDC_LOCAL_PORT, L"9001");
    ToggleBox();
    EXPECT_EQ(Text(IDC_LOCAL_PORT), L"随机");
    SelectMode(1);  // TCP Server restores 8801
    EXPECT_EQ(Text(IDC_SESSION), L"监听");
    EXPECT_EQ(Text(IDC_LOCAL_PORT), L"8801");
    EXPECT_TRUE(Checked(IDC_LOCAL_PORT_BOX));
    EXPECT_FALSE(Enabled(IDC_LOCAL_PORT_BOX));
    EXPECT_FALSE(Enabled(IDC_TARGET_IP));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(NetPaneTest, BadPortsAndAddressesAreRefusedWithoutASocket) {
    struct Case {
        int mode;
        const wchar_t* targetPort;
        bool blankAddressPart;
        const wchar_t* localPort;  // nullptr: box unchecked
        const wchar_t* message;
    } cases[] = {
        {2, L"0", false, nullptr, kPortError},
        {2, L"65536", false, nullptr, kPortError},
        {0, L"abc", false, nullptr, kPortError},
        {0, L"", false, nullptr, kPortError},
        {2, L"-80", false, nullptr, kPortError},
        {2, L"00000008800", false, nullptr, kPortError},  // only 7 characters are read
        {2, L" 8800", true, nullptr, L"IP地址输入有误，请重新输入。"},
        {0, L"8800", true, nullptr, L"IP地址输入有误，请重新输入。"},
        {0, L"8800", false, L"0", kPortError},
        {1, nullptr, false, L"70000", kPortError},
        {1, nullptr, false, L"x1", kPortError},
    };
    for (const Case& c : cases) {
        SelectMode(c.mode);
        if (c.targetPort) {
            SetTarget(kLoopback, 1);
            SetText(IDC_TARGET_PORT, c.targetPort);
            if (c.blankAddressPart) SetDlgItemTextW(GetDlgItem(wnd_, IDC_TARGET_IP), IDC_STATIC, L"");
            if (c.blankAddressPart) SendDlgItemMessageW(wnd_, IDC_TARGET_IP, IPM_CLEARADDRESS, 0, 0);
        }
        if (c.localPort) {
            if (!Checked(IDC_LOCAL_PORT_BOX)) ToggleBox();
            SetText(IDC_LOCAL_PORT, c.localPort);
        }
        const std::wstring caption = Text(IDC_SESSION);
        boxes_.clear();
        net_->ToggleSession();
        ASSERT_EQ(boxes_.size(), 1u) << c.mode << " " << (c.targetPort ? c.targetPort : L"-");
        EXPECT_EQ(boxes_[0].text, c.message);
        EXPECT_EQ(boxes_[0].caption, L"错误");
        EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        const NetLinkView v = net_->LinkView();
        EXPECT_FALSE(v.active);
        EXPECT_EQ(v.endpoint, INVALID_SOCKET);
        EXPECT_EQ(Text(IDC_SESSION), caption);
        EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：未连接");
        EXPECT_TRUE(Enabled(IDC_PROTOCOL));
    }
}

TEST_F(NetPaneTest, ServerServesClientsOneAtATimeAndSurvivesThem) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    net_->ToggleSession();
    ASSERT_TRUE(boxes_.empty()) << (boxes_.empty() ? L"" : boxes_[0].text).c_str();
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：TCP服务器监听中...");
    EXPECT_EQ(Text(IDC_SESSION), L"断开");
    ExpectLocked({IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT, IDC_REFRESH, IDC_TARGET_IP, IDC_TARGET_PORT,
                  IDC_LOCAL_PORT_BOX},
                 {IDC_SESSION});
    NetLinkView v = net_->LinkView();
    EXPECT_TRUE(v.active);
    EXPECT_NE(v.endpoint, INVALID_SOCKET);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    EXPECT_EQ(v.mode, ProtocolMode::TcpServer);
    EXPECT_EQ(NetReceiversRunning(), 0);  // none before a client

    // A client: announced, then its address a second later.
    SOCKET first = Client(adapterNet_, port);
    ASSERT_TRUE(StatusIs(L"网络状态：客户端已连接至本服务器", 2000) || Text(IDC_NET_STATUS) == ClientStatus(first));
    ASSERT_TRUE(StatusIs(ClientStatus(first), 3000)) << Text(IDC_NET_STATUS).c_str();
    EXPECT_NE(net_->LinkView().data, INVALID_SOCKET);
    EXPECT_TRUE(ReceiversReach(1));

    // A second client replaces the first, whose connection is closed.
    SOCKET second = Client(adapterNet_, port);
    ASSERT_TRUE(StatusIs(ClientStatus(second), 3000)) << Text(IDC_NET_STATUS).c_str();
    EXPECT_TRUE(PeerClosed(first));
    EXPECT_EQ(NetReceiversRunning(), 1);

    // The client leaves: the server listens on, its worker stays.
    closesocket(second);
    ASSERT_TRUE(StatusIs(L"客户端断开连接，服务器监听中..."));
    v = net_->LinkView();
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    EXPECT_EQ(Text(IDC_SESSION), L"断开");
    EXPECT_FALSE(Enabled(IDC_PROTOCOL));

    // The next client is served by the same worker.
    SOCKET third = Client(adapterNet_, port);
    ASSERT_TRUE(StatusIs(ClientStatus(third), 3000));
    // A worker is counted on the window's thread as it is started, so the
    // count is exact once the client is shown: no second worker came.
    EXPECT_EQ(NetReceiversRunning(), 1);
    EXPECT_TRUE(boxes_.empty());

    // Closing ends the client's connection, unlocks, and leaves no worker.
    net_->ToggleSession();
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：连接已断开");
    EXPECT_EQ(Text(IDC_SESSION), L"监听");
    ExpectLocked({IDC_LOCAL_PORT_BOX, IDC_TARGET_IP, IDC_TARGET_PORT},
                 {IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT, IDC_REFRESH});
    EXPECT_TRUE(PeerClosed(third));
    EXPECT_TRUE(ReceiversReach(0));
    v = net_->LinkView();
    EXPECT_FALSE(v.active);
    EXPECT_EQ(v.endpoint, INVALID_SOCKET);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    // The port is free again.
    SOCKET again = Listener(adapterNet_, port);
    EXPECT_NE(again, INVALID_SOCKET);
}

// A send worker's warning box shown while the server pauses between its two
// status texts runs a message loop of its own. A client that leaves while the
// box is up must not be handled inside that loop, before the server has
// finished taking it: its departure is handled once the client is taken, so
// the status ends showing the server listening, never a client that is gone.
TEST_F(NetPaneTest, ClientLeavingWhileAWarningIsUpDuringTheAcceptPauseIsHandledAfterIt) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    net_->ToggleSession();
    ASSERT_EQ(Text(IDC_NET_STATUS), L"网络状态：TCP服务器监听中...");
    const DWORD uiThread = GetCurrentThreadId();
    platform::UiThread& ui = pane_->Ui();
    HWND wnd = wnd_;
    std::atomic<bool> boxSeen{false}, boxDone{false};
    std::wstring statusInBox;
    SOCKET client = INVALID_SOCKET;
    // The worker side: a client comes; once the first status text shows, a
    // warning is shown from another thread as a send worker shows its
    // warnings; while it is up the client leaves, then the box is dismissed.
    std::thread worker([&] {
        platform::StopSignal stop;
        client = Client(adapterNet_, port);
        for (int i = 0; i < 2000 && !boxSeen; ++i) {
            wchar_t buf[64] = {};
            GetDlgItemTextW(wnd, IDC_NET_STATUS, buf, 64);  // answered during the pause
            if (std::wstring(buf) == L"网络状态：客户端已连接至本服务器") {
                ui.CallOwned(
                    [wnd] { MessageBoxW(wnd, L"无客户端接入，无法发送数据", L"警告", MB_OK | MB_ICONWARNING); }, &stop);
                boxDone = true;
                return;
            }
            Sleep(1);
        }
    });
    std::thread closer([&] {
        HWND box = nullptr;
        for (int i = 0; i < 3000 && !box; ++i) {
            EnumThreadWindows(
                uiThread,
                [](HWND w, LPARAM found) {
                    wchar_t cls[16] = {};
                    GetClassNameW(w, cls, 16);
                    if (std::wstring(cls) != L"#32770") return TRUE;
                    *reinterpret_cast<HWND*>(found) = w;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&box));
            if (!box) Sleep(1);
        }
        if (!box) return;
        boxSeen = true;
        closesocket(client);  // the client leaves while the box is up
        Sleep(300);           // time for the box's loop to see the notification
        wchar_t buf[64] = {};
        GetDlgItemTextW(wnd, IDC_NET_STATUS, buf, 64);
        statusInBox = buf;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const bool ended = PumpUntil([&] { return boxDone.load(); }, 8000);
    worker.join();
    closer.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(boxSeen.load()) << "no warning box appeared during the pause";
    EXPECT_EQ(statusInBox, L"网络状态：客户端已连接至本服务器");
    EXPECT_TRUE(StatusIs(L"客户端断开连接，服务器监听中...", 3000)) << Text(IDC_NET_STATUS).c_str();
    PumpFor(200);
    EXPECT_EQ(Text(IDC_NET_STATUS), L"客户端断开连接，服务器监听中...");
    EXPECT_EQ(net_->LinkView().data, INVALID_SOCKET);
    EXPECT_TRUE(net_->LinkView().active);
}

TEST_F(NetPaneTest, LeftOverNotificationsChangeNothing) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    net_->ToggleSession();
    ASSERT_EQ(Text(IDC_NET_STATUS), L"网络状态：TCP服务器监听中...");
    SOCKET client = Client(adapterNet_, port);
    ASSERT_TRUE(StatusIs(ClientStatus(client), 3000));
    const SOCKET listening = net_->LinkView().endpoint;
    const SOCKET data = net_->LinkView().data;
    // A close of some other socket, an error on the listening socket, and an
    // unknown event: the client stays served.
    net_->OnNetEvent(static_cast<WPARAM>(data + 4000), 32);
    net_->OnNetEvent(static_cast<WPARAM>(listening), (10053 << 16) | 8);
    net_->OnNetEvent(static_cast<WPARAM>(data), 1);
    EXPECT_EQ(Text(IDC_NET_STATUS), ClientStatus(client));
    EXPECT_EQ(net_->LinkView().data, data);
    EXPECT_EQ(net_->LinkView().endpoint, listening);
    // An error on the data socket ends that client's connection.
    net_->OnNetEvent(static_cast<WPARAM>(data), (10054 << 16) | 32);
    EXPECT_EQ(Text(IDC_NET_STATUS), L"客户端断开连接，服务器监听中...");
    EXPECT_TRUE(PeerClosed(client));
    net_->ToggleSession();
    // Announcements after the close: no message, no change.
    net_->OnNetEvent(static_cast<WPARAM>(listening), 8);
    net_->OnNetEvent(static_cast<WPARAM>(data), 32);
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：连接已断开");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(NetPaneTest, ServerPortInUseOrAddressGone) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    Listener(adapterNet_, port);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    net_->ToggleSession();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"本地端口已使用，请更换端口号！");
    ExpectServerIdle();
}

// A server whose socket cannot be made, whose bind fails for another reason
// than a port in use (the address has gone from the adapter) or whose listen
// fails: one error box each, the socket closed, nothing named and the pane
// idle; with the system's calls back, the same server opens.
TEST_F(NetPaneTest, ServerOpenFailuresOfTheSystem) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    struct Case {
        const char* what;
        SOCKET(WSAAPI* socket)(int, int, int);
        int(WSAAPI* bind)(SOCKET, const sockaddr*, int);
        int(WSAAPI* listen)(SOCKET, int);
        const wchar_t* text;
    };
    const NetSystem real = NetSystemCalls();
    const Case cases[] = {
        {"no socket", NoSocket, real.bind, real.listen, L"创建套接字失败！"},
        {"address gone", real.socket, BindAddressGone, real.listen, kConnectError},
        {"listen refused", real.socket, real.bind, ListenRefused, L"监听失败！"},
    };
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        g_refusedSocket = INVALID_SOCKET;
        NetSystemCalls().socket = c.socket;
        NetSystemCalls().bind = c.bind;
        NetSystemCalls().listen = c.listen;
        net_->ToggleSession();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.text);
        EXPECT_EQ(boxes_[0].caption, L"错误");
        if (g_refusedSocket != INVALID_SOCKET) {
            EXPECT_TRUE(SocketClosed(g_refusedSocket));
        }
        EXPECT_EQ(c.socket == NoSocket, g_refusedSocket == INVALID_SOCKET);
        ExpectServerIdle();
        EXPECT_EQ(NetReceiversRunning(), 0);
    }
    NetSystemCalls() = real;
    boxes_.clear();
    net_->ToggleSession();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：TCP服务器监听中...");
    EXPECT_TRUE(net_->LinkView().active);
}

// A client announced to a server that cannot be accepted: "连接失败！" and
// the server listens on; the next client is served.
TEST_F(NetPaneTest, ClientThatCannotBeAcceptedLeavesTheServerListening) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    net_->ToggleSession();
    ASSERT_EQ(Text(IDC_NET_STATUS), L"网络状态：TCP服务器监听中...");
    const NetSystem real = NetSystemCalls();
    NetSystemCalls().accept = AcceptFails;
    Client(adapterNet_, port);
    ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }, 3000));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"连接失败！");
    EXPECT_EQ(boxes_[0].caption, L"错误");
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：TCP服务器监听中...");
    NetLinkView v = net_->LinkView();
    EXPECT_TRUE(v.active);
    EXPECT_NE(v.endpoint, INVALID_SOCKET);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    EXPECT_EQ(Text(IDC_SESSION), L"断开");
    NetSystemCalls() = real;
    boxes_.clear();
    SOCKET next = Client(adapterNet_, port);
    EXPECT_TRUE(StatusIs(ClientStatus(next), 3000));
    EXPECT_TRUE(boxes_.empty());
}

// The same failures in English: each box shows the table's English text
// under the English caption.
TEST_F(NetPaneTest, OpenAndAcceptFailuresInEnglish) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    EnglishUi english;
    const NetSystem real = NetSystemCalls();
    struct Case {
        SOCKET(WSAAPI* socket)(int, int, int);
        int(WSAAPI* bind)(SOCKET, const sockaddr*, int);
        int(WSAAPI* listen)(SOCKET, int);
        const platform::TextPair& text;
    };
    const Case cases[] = {
        {NoSocket, real.bind, real.listen, lbtext::kSocketFailed},
        {real.socket, BindAddressGone, real.listen, lbtext::kConnectFailed},
        {real.socket, real.bind, ListenRefused, lbtext::kListenFailed},
    };
    const u_short port = FreePort(SOCK_STREAM, adapterNet_);
    SetText(IDC_LOCAL_PORT, std::to_wstring(port).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.english);
        boxes_.clear();
        NetSystemCalls().socket = c.socket;
        NetSystemCalls().bind = c.bind;
        NetSystemCalls().listen = c.listen;
        net_->ToggleSession();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, platform::UiWide(c.text));
        EXPECT_EQ(boxes_[0].caption, L"Error");
    }
    NetSystemCalls() = real;
    boxes_.clear();
    net_->ToggleSession();
    ASSERT_TRUE(boxes_.empty());
    EXPECT_EQ(Text(IDC_NET_STATUS), L"Network: TCP server listening...");
    EXPECT_EQ(Text(IDC_SESSION), L"Disconnect");
    NetSystemCalls().accept = AcceptFails;
    Client(adapterNet_, port);
    ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }, 3000));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"Connection failed.");
    EXPECT_EQ(boxes_[0].caption, L"Error");
    NetSystemCalls() = real;
}

TEST_F(NetPaneTest, ClientConnectsAndFollowsItsServer) {
    const u_short port = FreePort(SOCK_STREAM, kLoopback);
    SOCKET server = Listener(kLoopback, port);
    SelectMode(2);
    SetTarget(kLoopback, port);
    net_->ToggleSession();
    ASSERT_TRUE(boxes_.empty()) << (boxes_.empty() ? L"" : boxes_[0].text).c_str();
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：已连接至目标IP服务器");
    EXPECT_EQ(Text(IDC_SESSION), L"断开");
    ExpectLocked({IDC_PROTOCOL, IDC_TARGET_IP, IDC_ADAPTER_LIST, IDC_TARGET_PORT, IDC_REFRESH, IDC_LOCAL_PORT,
                  IDC_LOCAL_PORT_BOX},
                 {IDC_SESSION});
    NetLinkView v = net_->LinkView();
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.endpoint, v.data);
    EXPECT_EQ(v.remote.sin_port, htons(port));
    EXPECT_EQ(v.remote.sin_addr.s_addr, kLoopback);
    EXPECT_TRUE(ReceiversReach(1));

    // The server closes: the pane is idle and unlocked again.
    SOCKET accepted = accept(server, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    closesocket(accepted);
    ASSERT_TRUE(StatusIs(L"网络状态：服务器已断开连接"));
    EXPECT_EQ(Text(IDC_SESSION), L"连接");
    ExpectLocked({IDC_LOCAL_PORT},
                 {IDC_PROTOCOL, IDC_ADAPTER_LIST, IDC_REFRESH, IDC_TARGET_IP, IDC_TARGET_PORT, IDC_LOCAL_PORT_BOX});
    v = net_->LinkView();
    EXPECT_FALSE(v.active);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    EXPECT_NE(v.endpoint, INVALID_SOCKET);  // still names the closed socket until the next open

    // Connecting again reuses the running worker; closing leaves none.
    net_->ToggleSession();
    ASSERT_EQ(Text(IDC_NET_STATUS), L"网络状态：已连接至目标IP服务器");
    EXPECT_EQ(NetReceiversRunning(), 1);  // counted as it starts: exact at once
    net_->ToggleSession();
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：连接已断开");
    EXPECT_EQ(Text(IDC_SESSION), L"连接");
    EXPECT_TRUE(ReceiversReach(0));
    EXPECT_TRUE(boxes_.empty());
}

// A send that stays in its call for a while, as one of another job (a
// command list, an auto-reply) may be when the session closes.
HANDLE g_sendEntered = nullptr;
std::atomic<bool> g_sendEnded{false};
int WSAAPI LingeringSend(SOCKET s, const char* bytes, int count, int flags) {
    SetEvent(g_sendEntered);
    Sleep(300);
    const int r = send(s, bytes, count, flags);
    g_sendEnded.store(true);
    return r;
}

TEST_F(NetPaneTest, ASendOfAnotherThreadStillInItsCallEndsBeforeTheSocketIsClosed) {
    const u_short port = FreePort(SOCK_STREAM, kLoopback);
    SOCKET server = Listener(kLoopback, port);
    SelectMode(2);
    SetTarget(kLoopback, port);
    net_->ToggleSession();
    ASSERT_EQ(Text(IDC_NET_STATUS), L"网络状态：已连接至目标IP服务器");
    SOCKET accepted = Keep(accept(server, nullptr, nullptr));
    ASSERT_NE(accepted, INVALID_SOCKET);

    g_sendEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_sendEnded.store(false);
    NetSystemCalls().send = LingeringSend;
    long sent = -1;
    std::thread writer([&] { sent = net_->Write("AT\r", 3); });
    ASSERT_EQ(WaitForSingleObject(g_sendEntered, 2000), WAIT_OBJECT_0);
    net_->ToggleSession();
    EXPECT_TRUE(g_sendEnded.load()) << "the session closed while a send was in its call";
    writer.join();
    CloseHandle(g_sendEntered);
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：连接已断开");
    EXPECT_EQ(sent, 3);
    char got[8] = {};
    DWORD timeout = 2000;
    setsockopt(accepted, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    EXPECT_EQ(recv(accepted, got, sizeof got, 0), 3);
    EXPECT_STREQ(got, "AT\r");
    // A send after the close makes no call.
    EXPECT_EQ(net_->Write("AT\r", 3), 0);
}

TEST_F(NetPaneTest, ClientFailuresLeaveThePaneIdle) {
    // Nothing listens: refused.
    const u_short closedPort = FreePort(SOCK_STREAM, kLoopback);
    SelectMode(2);
    SetTarget(kLoopback, closedPort);
    net_->ToggleSession();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, kConnectError);
    EXPECT_EQ(Text(IDC_SESSION), L"连接");
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：未连接");
    NetLinkView v = net_->LinkView();
    EXPECT_FALSE(v.active);
    EXPECT_EQ(v.endpoint, INVALID_SOCKET);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    EXPECT_TRUE(Enabled(IDC_TARGET_IP));

    // The fixed local port is taken: the bind fails.
    const u_short taken = FreePort(SOCK_STREAM, htonl(INADDR_ANY));
    Listener(htonl(INADDR_ANY), taken);
    const u_short serverPort = FreePort(SOCK_STREAM, kLoopback);
    Listener(kLoopback, serverPort);
    SetTarget(kLoopback, serverPort);
    ToggleBox();
    SetText(IDC_LOCAL_PORT, std::to_wstring(taken).c_str());
    boxes_.clear();
    net_->ToggleSession();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"地址或端口号绑定失败！");
    v = net_->LinkView();
    EXPECT_FALSE(v.active);
    EXPECT_EQ(v.data, INVALID_SOCKET);
    EXPECT_NE(v.endpoint, INVALID_SOCKET);
    EXPECT_EQ(Text(IDC_SESSION), L"连接");
    EXPECT_EQ(NetReceiversRunning(), 0);
}

TEST_F(NetPaneTest, UdpEndpointBindsSendsToTheTargetAndClosesItsWorker) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    SelectMode(0);
    SetTarget(kLoopback, 9123);
    net_->ToggleSession();
    ASSERT_TRUE(boxes_.empty()) << (boxes_.empty() ? L"" : boxes_[0].text).c_str();
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：UDP服务器创建成功");
    EXPECT_EQ(Text(IDC_SESSION), L"断开");
    ExpectLocked({IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_LOCAL_PORT, IDC_TARGET_IP, IDC_TARGET_PORT, IDC_REFRESH,
                  IDC_LOCAL_PORT_BOX},
                 {IDC_SESSION});
    NetLinkView v = net_->LinkView();
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.data, v.endpoint);
    EXPECT_EQ(v.remote.sin_addr.s_addr, kLoopback);
    EXPECT_EQ(v.remote.sin_port, htons(9123));
    // Bound to the chosen adapter's address on a port the system chose.
    sockaddr_in bound{};
    int len = sizeof bound;
    ASSERT_EQ(getsockname(v.data, reinterpret_cast<sockaddr*>(&bound), &len), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, adapterNet_);
    EXPECT_NE(bound.sin_port, 0);
    EXPECT_TRUE(ReceiversReach(1));
    // The worker waits inside its receive; closing wakes and ends it.
    net_->ToggleSession();
    EXPECT_EQ(Text(IDC_NET_STATUS), L"网络状态：连接已断开");
    EXPECT_EQ(Text(IDC_SESSION), L"创建");
    EXPECT_TRUE(ReceiversReach(0));
    ExpectLocked({IDC_LOCAL_PORT},
                 {IDC_ADAPTER_LIST, IDC_PROTOCOL, IDC_TARGET_IP, IDC_TARGET_PORT, IDC_REFRESH, IDC_LOCAL_PORT_BOX});
}

TEST_F(NetPaneTest, UdpBindFailure) {
    if (NoAdapter()) GTEST_SKIP() << "no adapter in this namespace";
    const u_short taken = FreePort(SOCK_DGRAM, adapterNet_);
    SOCKET holder = Keep(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in a = Address(adapterNet_, taken);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    SelectMode(0);
    SetTarget(kLoopback, 9124);
    ToggleBox();
    SetText(IDC_LOCAL_PORT, std::to_wstring(taken).c_str());
    net_->ToggleSession();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"地址绑定失败！");
    EXPECT_EQ(net_->LinkView().endpoint, INVALID_SOCKET);
    EXPECT_FALSE(net_->LinkView().active);
    EXPECT_EQ(Text(IDC_SESSION), L"创建");
    EXPECT_EQ(NetReceiversRunning(), 0);
}

}  // namespace
