// Exchange glue on real Winsock under Wine, inside the test session's
// namespace: bind errors, the end of an exchange after four time-outs and
// its order of updates, unicast and broadcast replies, over-long datagrams,
// bursts while the user-interface thread is busy, and detaching while a
// worker runs. The "modules" are sockets of this process.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modcfg/resources/resource.h"
#include "modcfg/ui/adapter_entry.h"
#include "modcfg/ui/dialog_controls_win.h"
#include "modcfg/ui/dialog_host_win.h"
#include "modcfg/ui/exchange_win.h"
#include "modcfg/ui/search_win.h"
#include "modcfg/wire/config_packet.h"
#include "platform/ui_text.h"
#include "tests/wine/modcfg_glue_support.h"

namespace modcfg {
namespace {

std::string SessionAddress() {
    const char* a = std::getenv("E2E_ADDR");
    return a != nullptr && *a != 0 ? a : "10.77.0.1";
}

struct Winsock {
    Winsock() {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
    }
    ~Winsock() { WSACleanup(); }
};

// The dialog's stand-in: the program's main dialog template with nothing of
// its own behaviour, whose status line and enabled controls are logged. Its
// adapter is the session's, and its language English unless a test says
// otherwise.
class FakeDialog : public DialogHost {
public:
    FakeDialog() : DialogHost(IDD_MAIN), language_(platform::CurrentUiLanguage()) {
        UseProgramResources();
        platform::SetUiLanguage(platform::UiLanguage::English);
        Choose(SessionAddress());
        EXPECT_TRUE(Create(nullptr));
        list = Item(IDC_MODULE_LIST);
        SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_REPORT);
        for (int col = 0; col < 4; ++col) {
            LVCOLUMNW c{};
            c.mask = LVCF_WIDTH;
            c.cx = 60;
            SendMessageW(list, LVM_INSERTCOLUMNW, col, reinterpret_cast<LPARAM>(&c));
        }
        exchange.Attach(*this);
    }
    ~FakeDialog() override {
        exchange.Detach();
        DestroyWindow();
        platform::SetUiLanguage(language_);
    }

    void ShowStatusText(const std::string& utf8) override { log.push_back("status:" + utf8 + BusyNote()); }
    LocalAdapter ChosenAdapter() const override { return adapter; }
    void EnableControl(ExchangeControl role) override {
        const int id = DialogControlId(role);
        log.push_back("enable:" + std::to_string(id) + BusyNote());
        EnableItem(id, true);
    }
    // The adapter the next search binds to (its MAC stays zero).
    void Choose(const std::string& address) { adapter = MakeLocalAdapter(address.c_str(), nullptr, 0); }
    // When set, every logged update says whether the exchange was busy then.
    bool noteBusy = false;
    std::string BusyNote() const { return noteBusy ? (exchange.Busy() ? " (busy)" : " (idle)") : ""; }

    // Runs messages until the exchange is idle, and those waiting then;
    // returns the seconds taken.
    double PumpUntilIdle(double limitSeconds = 10) {
        const auto start = std::chrono::steady_clock::now();
        PumpUntil([this] { return !exchange.Busy(); }, static_cast<DWORD>(limitSeconds * 1000));
        PumpPending();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<std::string> Rows(int column) {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t text[300] = {};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 300;
            SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
            std::string s;
            for (wchar_t* p = text; *p; ++p) s.push_back(static_cast<char>(*p));
            out.push_back(s);
        }
        return out;
    }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }

    ConfigExchange exchange;
    HWND list = nullptr;
    LocalAdapter adapter;
    std::vector<std::string> log;

private:
    platform::UiLanguage language_;
};

// A socket of this process playing the modules' side.
struct Peer {
    SOCKET s = INVALID_SOCKET;
    explicit Peer(const std::string& bindAddress, unsigned short port = 0) {
        s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        BOOL on = TRUE;
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
        const int big = 4 << 20;
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&big), sizeof big);
        const DWORD timeout = 3000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(bindAddress.c_str());
        a.sin_port = htons(port);
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << WSAGetLastError();
    }
    ~Peer() { closesocket(s); }
    void SendTo(const std::string& address, unsigned short port, const std::vector<std::uint8_t>& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr(address.c_str());
        to.sin_port = htons(port);
        sendto(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
               reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Receives one datagram; returns its size or -1.
    int Receive(std::vector<std::uint8_t>& out) {
        out.assign(2048, 0);
        const int n = recv(s, reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()), 0);
        if (n >= 0) out.resize(static_cast<std::size_t>(n));
        return n;
    }
};

std::vector<std::uint8_t> SearchReply(int index, const std::string& name) {
    ConfigPacket p;
    p.WriteFlag();
    p.SetCommandByte(0x84);
    p.SetModuleMac({0x02, 0x5A, 0x51, 0x00, static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)});
    std::uint8_t* d = p.MutableBytes() + 30;
    d[0] = 192;
    d[1] = 168;
    d[2] = 7;
    d[3] = static_cast<std::uint8_t>(index);
    std::memcpy(d + 4, name.data(), name.size());
    p.SetDataLength(static_cast<std::uint8_t>(4 + name.size() + 1));
    d[4 + name.size() + 1] = 42;
    return std::vector<std::uint8_t>(p.Bytes(), p.Bytes() + 285);
}

// A worker's socket scripted by the test: every receive waits `receiveMs`
// and then fails with `receiveError` (0: times out); its destruction, on the
// worker once the exchange has ended, runs `onGone`.
class ScriptedSocket : public ExchangeSocket {
public:
    ScriptedSocket(DWORD receiveMs, int receiveError, std::function<void()> onGone = nullptr)
        : receiveMs_(receiveMs), receiveError_(receiveError), onGone_(std::move(onGone)) {}
    ~ScriptedSocket() override {
        if (onGone_) onGone_();
    }
    int SendTo(const std::uint8_t*, std::size_t, std::uint32_t, std::uint16_t) override { return 0; }
    ReceiveOutcome Receive(std::uint8_t*, std::size_t) override {
        if (receiveMs_ > 0) Sleep(receiveMs_);
        return receiveError_ != 0 ? ReceiveOutcome::Failed(receiveError_) : ReceiveOutcome::TimedOut();
    }
    void Close() override {}

private:
    DWORD receiveMs_;
    int receiveError_;
    std::function<void()> onGone_;
};

class EndAtFirstReply : public ResponseHandler {
public:
    int Judge(const ConfigPacket&, const ConfigPacket&) override { return kHandlerComplete; }
};

class ExchangeSocketTest : public ::testing::Test {
protected:
    Winsock winsock;
};

TEST_F(ExchangeSocketTest, BindErrorIsShownAndTheSocketStaysClosed) {
    FakeDialog dlg;
    struct Case {
        std::string address;
        const char* text;
    };
    // No address at all (no adapter chosen), a text that is no address, and
    // the adapter's port already taken by another socket.
    const Case cases[] = {{"", "status:bind error : 10049"},
                          {"not.an.address", "status:bind error : 10049"},
                          {SessionAddress(), "status:bind error : 10048"}};
    Peer taken(SessionAddress(), 60000);
    for (const Case& c : cases) {
        dlg.log.clear();
        EXPECT_FALSE(dlg.exchange.OpenSocket(c.address, {})) << c.address;
        EXPECT_EQ(dlg.log, std::vector<std::string>{c.text}) << c.address;
        EXPECT_FALSE(dlg.exchange.SocketOpen());
    }
}

TEST_F(ExchangeSocketTest, SilentSearchEndsAfterFourTimeoutsInOrder) {
    FakeDialog dlg;
    ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
    EXPECT_FALSE(dlg.Enabled(1014));
    EXPECT_FALSE(dlg.Enabled(1043));
    // A second start while the exchange runs changes nothing.
    EXPECT_FALSE(ModuleSearch(dlg, dlg.exchange).Start());
    const double seconds = dlg.PumpUntilIdle();
    EXPECT_GT(seconds, 1.8);
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"status:", "status:Searching Device.....", "enable:1014",
                                                 "enable:1043", "status:Searching Finished!"}));
    EXPECT_TRUE(dlg.Enabled(1014));
    EXPECT_TRUE(dlg.exchange.RequestSnapshot().IsZero());
    EXPECT_FALSE(dlg.exchange.SocketOpen());
}

TEST_F(ExchangeSocketTest, UnicastAndBroadcastRepliesAreBothListed) {
    const std::string addr = SessionAddress();
    FakeDialog dlg;
    Peer module(addr);
    platform::SetUiLanguage(platform::UiLanguage::Chinese);
    ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
    module.SendTo(addr, 60000, SearchReply(1, "unicast"));
    module.SendTo("255.255.255.255", 60000, SearchReply(2, "broadcast"));
    dlg.PumpUntilIdle();
    EXPECT_EQ(dlg.Rows(0), (std::vector<std::string>{"unicast", "broadcast"}));
    EXPECT_EQ(dlg.Rows(2), (std::vector<std::string>{"02:5A:51:00:00:01", "02:5A:51:00:00:02"}));
    EXPECT_EQ(dlg.log.back(), "status:\xE8\xAE\xBE\xE5\xA4\x87\xE6\x90\x9C\xE7\xB4\xA2\xE5\xAE\x8C\xE6\x88\x90!");
}

TEST_F(ExchangeSocketTest, OverLongDatagramIsAReceiveError) {
    const std::string addr = SessionAddress();
    FakeDialog dlg;
    Peer module(addr);
    ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
    std::vector<std::uint8_t> longOne = SearchReply(1, "toolong");
    longOne.resize(286, 0);
    module.SendTo(addr, 60000, longOne);
    const double seconds = dlg.PumpUntilIdle();
    EXPECT_LT(seconds, 1.0);  // ended by the error, not by time-outs
    EXPECT_EQ(dlg.log,
              (std::vector<std::string>{"status:", "status:Searching Device.....", "status:recvfrom error : 10040",
                                        "enable:1014", "enable:1043", "status:Searching Finished!"}));
    EXPECT_TRUE(dlg.Rows(0).empty());
}

TEST_F(ExchangeSocketTest, BurstIsListedWhileTheUserInterfaceThreadIsBusy) {
    const std::string addr = SessionAddress();
    FakeDialog dlg;
    Peer module(addr);
    ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
    constexpr int kReplies = 1000;
    std::thread sender([&] {
        for (int i = 1; i <= kReplies; ++i) module.SendTo(addr, 60000, SearchReply(i, "m" + std::to_string(i)));
    });
    // The user-interface thread does not look at its messages for a second.
    Sleep(1000);
    sender.join();
    dlg.PumpUntilIdle();
    const std::vector<std::string> names = dlg.Rows(0);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kReplies));
    for (int i = 0; i < kReplies; ++i) ASSERT_EQ(names[i], "m" + std::to_string(i + 1));
}

TEST_F(ExchangeSocketTest, RequestGoesToTheBroadcastAddressFromPort60000) {
    const std::string addr = SessionAddress();
    FakeDialog dlg;
    Peer module(addr, 50000);
    ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
    std::vector<std::uint8_t> got;
    sockaddr_in from{};
    int fromLen = sizeof from;
    got.assign(2048, 0);
    const int n =
        recvfrom(module.s, reinterpret_cast<char*>(got.data()), 2048, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    dlg.PumpUntilIdle();
    ASSERT_EQ(n, 285) << WSAGetLastError();
    got.resize(285);
    const ConfigPacket expected = BuildSearchRequest();
    EXPECT_EQ(got, std::vector<std::uint8_t>(expected.Bytes(), expected.Bytes() + 285));
    EXPECT_EQ(ntohs(from.sin_port), 60000);
    EXPECT_EQ(std::string(inet_ntoa(from.sin_addr)), addr);
}

TEST_F(ExchangeSocketTest, DetachStopsTheWorkerAndNothingReachesTheDialogAfterwards) {
    const std::string addr = SessionAddress();
    auto dlg = std::make_unique<FakeDialog>();
    Peer module(addr);
    ASSERT_TRUE(ModuleSearch(*dlg, dlg->exchange).Start());
    module.SendTo(addr, 60000, SearchReply(1, "late"));
    Sleep(100);  // the worker has queued the row, the dialog has not run it
    const std::size_t before = dlg->log.size();
    const auto start = std::chrono::steady_clock::now();
    dlg->exchange.Detach();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);  // stopped at its next receive, not after four time-outs
    PumpFor(50);              // a message posted before the detach finds nothing to run
    EXPECT_EQ(dlg->log.size(), before);
    EXPECT_TRUE(dlg->Rows(0).empty());
    EXPECT_FALSE(dlg->exchange.SocketOpen());
}

// The end of an exchange reaches the dialog as one update: the exchange reads
// busy until its controls are enabled again and its closing text is shown,
// so a command started the moment it is idle is never touched by the end of
// the one before (its adapter selector enabled, its status overwritten).
TEST_F(ExchangeSocketTest, EndOfAnExchangeIsShownWholeBeforeItIsIdle) {
    FakeDialog dlg;
    dlg.noteBusy = true;
    dlg.exchange.SetSocketFactory([] { return std::make_unique<ScriptedSocket>(0, 10054); });
    ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
    dlg.PumpUntilIdle();
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"status: (idle)", "status:Searching Device..... (idle)",
                                                 "status:recvfrom error : 10054 (busy)", "enable:1014 (busy)",
                                                 "enable:1043 (busy)", "status:Searching Finished! (busy)"}));
    EXPECT_FALSE(dlg.exchange.Busy());

    // The next search started as soon as the exchange reads idle keeps its
    // controls disabled and its own status while it runs.
    for (int round = 0; round < 10; ++round) {
        dlg.exchange.SetSocketFactory([] { return std::make_unique<ScriptedSocket>(0, 10054); });
        ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start());
        while (dlg.exchange.Busy()) {
            MSG m;
            if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        dlg.exchange.SetSocketFactory([] { return std::make_unique<ScriptedSocket>(100, 10054); });
        ASSERT_TRUE(ModuleSearch(dlg, dlg.exchange).Start()) << round;
        PumpFor(30);
        EXPECT_TRUE(dlg.exchange.Busy()) << round;
        EXPECT_FALSE(dlg.Enabled(1043)) << round;
        EXPECT_FALSE(dlg.Enabled(1014)) << round;
        EXPECT_EQ(dlg.log.back(), "status:Searching Device..... (idle)") << round;
        dlg.PumpUntilIdle();
    }
}

// Each worker has its own completion: a worker that is still finishing when
// the next exchange has started does not make Detach return while the new
// worker runs.
TEST_F(ExchangeSocketTest, DetachWaitsForTheWorkerRunningNowNotTheOneBefore) {
    FakeDialog dlg;
    HANDLE secondStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> secondGone{false};
    // The first worker lingers after the end of its exchange until the second
    // exchange has started; the second receives slowly.
    dlg.exchange.SetSocketFactory(
        [&] { return std::make_unique<ScriptedSocket>(0, 10054, [&] { WaitForSingleObject(secondStarted, 5000); }); });
    EndAtFirstReply first, second;
    ASSERT_TRUE(dlg.exchange.Start(BuildSearchRequest(),
                                   std::shared_ptr<ResponseHandler>(&first, [](ResponseHandler*) {}),
                                   ExchangeControl::SearchButton, false));
    dlg.PumpUntilIdle();
    ASSERT_FALSE(dlg.exchange.Busy());
    dlg.exchange.SetSocketFactory(
        [&] { return std::make_unique<ScriptedSocket>(400, 0, [&] { secondGone.store(true); }); });
    ASSERT_TRUE(dlg.exchange.Start(BuildSearchRequest(),
                                   std::shared_ptr<ResponseHandler>(&second, [](ResponseHandler*) {}),
                                   ExchangeControl::SearchButton, false));
    SetEvent(secondStarted);
    Sleep(100);  // the first worker has finished by now
    dlg.exchange.Detach();
    EXPECT_TRUE(secondGone.load()) << "Detach returned while the running worker was still in its exchange";
    // Whatever happened, the second worker is gone before the test's objects.
    for (int i = 0; i < 200 && !secondGone.load(); ++i) Sleep(10);
    CloseHandle(secondStarted);
}

}  // namespace
}  // namespace modcfg
