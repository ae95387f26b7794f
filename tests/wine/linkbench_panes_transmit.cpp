// The serial pane's transmit path on a window of its own, with a link the
// test shapes: a port that is open at the click and closed by the time the
// send runs, and a port whose state cannot be read. Each send ends with its
// warning box (read and answered by a watcher thread, as a user would) and
// sends nothing.
//
// The send tools over the same path, with a link that records its writes:
// a message in one write (the rest of what a stream did not take in further
// writes, a UDP message over one datagram refused whole, a lost link ending
// it), the pane's checksum with the last chunk of the send area, a job of
// messages and the send button excluding each other, and the pane's tools
// on its receive tap: a wait step's match, a reply per frame after the gap,
// the storm guard, and replies dropped when auto-replies go off.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "linkbench/sendtools/pane_tools_win.h"
#include "linkbench/serial/serial_link_win.h"
#include "platform/ui_text.h"
#include "platform/ui_thread_win.h"
#include "tests/wine/glue_support.h"

namespace {

// A port that reads as open for the first `openChecks` looks at its flag.
class ShapedPort : public SerialLink {
public:
    ShapedPort(int openChecks, HANDLE handle) : openChecks_(openChecks), handle_(handle) {}
    bool PortOpen() const override { return checks_.fetch_add(1) < openChecks_; }
    HANDLE PortHandle() const override { return handle_; }

private:
    int openChecks_;
    HANDLE handle_;
    mutable std::atomic<int> checks_{0};
};

class TransmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        wnd_ = MakeHostWindow(L"pane", 400, 300);
        ASSERT_TRUE(wnd_);
        Child(L"EDIT", L"", ES_MULTILINE | ES_AUTOVSCROLL, IDC_S_RX_AREA);
        Child(L"EDIT", L"", ES_MULTILINE | ES_AUTOVSCROLL, IDC_S_TX_AREA);
        for (int id : {IDC_S_TX_HEX, IDC_S_TX_NEWLINE, IDC_S_TX_LOOP, IDC_S_TX_FILE, IDC_S_RX_HEX, IDC_S_RX_SAVE})
            Child(L"BUTTON", L"", BS_AUTOCHECKBOX, id);
        Child(L"EDIT", L"500", ES_NUMBER, IDC_S_INTERVAL);
        Child(L"BUTTON", L"发送", BS_PUSHBUTTON, IDC_S_SEND);
        for (int id : {IDC_S_SENT, IDC_S_RECV}) Child(L"STATIC", L"0", 0, id);
        pane_ = new panes::TerminalPane(panes::kSerialPaneIds, wnd_, platform::UiThread::Current());
    }
    void TearDown() override {
        delete pane_;
        DestroyWindow(wnd_);
    }
    void Child(const wchar_t* cls, const wchar_t* text, DWORD style, int id) { MakeChild(wnd_, cls, text, style, id); }
    std::wstring Text(int id) {
        wchar_t buf[64] = {};
        GetDlgItemTextW(wnd_, id, buf, 64);
        return buf;
    }
    // Serves the window's thread until the send job has ended (or 5 s).
    bool PumpUntilIdle() {
        return PumpUntil([this] { return !pane_->Transmit().SendJobRunning(); }, 5000);
    }

    HWND wnd_ = nullptr;
    panes::TerminalPane* pane_ = nullptr;
};

TEST_F(TransmitTest, SendsThatFindThePortClosedOrUnreadableWarnAndSendNothing) {
    HANDLE notAPort = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // no serial state to read
    ASSERT_TRUE(notAPort);
    struct Case {
        const char* what;
        int openChecks;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"closed after the click", 1, L"未连接串口，无法发送数据"},
        {"state unreadable", 1000, L"发送数据失败!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapedPort port(c.openChecks, notAPort);
        pane_->Transmit().SetLink(&port);
        SetDlgItemTextW(wnd_, IDC_S_TX_AREA, L"data");
        BoxWatcher watcher(GetCurrentThreadId());
        pane_->Transmit().OnSendButton();
        ASSERT_TRUE(PumpUntilIdle());
        const std::vector<SeenBox> boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, L"警告");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(Text(IDC_S_SEND), L"发送");
        EXPECT_EQ(pane_->Counters().Sent(), 0u);
        EXPECT_EQ(Text(IDC_S_SENT), L"0");
    }
    CloseHandle(notAPort);
}

TEST_F(TransmitTest, TheSameWarningsInEnglish) {
    struct English {
        English() { platform::SetUiLanguage(platform::UiLanguage::English); }
        ~English() { platform::SetUiLanguage(platform::UiLanguage::Chinese); }
    } english;
    HANDLE notAPort = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(notAPort);
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"The serial port is not open. Cannot send data."},
        {1, L"The serial port is not connected. Cannot send data."},
        {1000, L"Failed to send data."},
    };
    for (const auto& [openChecks, text] : cases) {
        SCOPED_TRACE(openChecks);
        ShapedPort port(openChecks, notAPort);
        pane_->Transmit().SetLink(&port);
        SetDlgItemTextW(wnd_, IDC_S_TX_AREA, L"data");
        BoxWatcher watcher(GetCurrentThreadId());
        pane_->Transmit().OnSendButton();
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(PumpUntil([&] { return !watcher.Boxes().empty(); }, 3000));
        const std::vector<SeenBox> boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, L"Warning");
        EXPECT_EQ(boxes[0].text, text);
        // A refused start leaves the caption as it was; a send that ran ends
        // with the idle one.
        EXPECT_EQ(Text(IDC_S_SEND), openChecks == 0 ? L"发送" : L"Send");
    }
    CloseHandle(notAPort);
}

// ---- the send tools over the transmit path

// A link whose kind, readiness and appetite the test sets, keeping every
// write it was offered and what it took.
class RecordingLink : public panes::Link {
public:
    explicit RecordingLink(panes::LinkKind kind) : kind_(kind) {}
    panes::LinkKind Kind() const override { return kind_; }
    bool Ready() const override { return ready.load(); }
    const char* NotReadyText() const override { return "not ready"; }
    const char* Check(panes::SendCheck) const override { return ready.load() ? nullptr : "lost"; }
    long Write(const char* bytes, size_t count) override {
        std::lock_guard<std::mutex> hold(lock_);
        offered_.emplace_back(bytes, count);
        const size_t k = std::min(count, take.load());
        taken_.append(bytes, k);
        return static_cast<long>(k);
    }
    std::vector<std::string> Offered() {
        std::lock_guard<std::mutex> hold(lock_);
        return offered_;
    }
    std::string Taken() {
        std::lock_guard<std::mutex> hold(lock_);
        return taken_;
    }
    std::atomic<bool> ready{true};
    std::atomic<size_t> take{SIZE_MAX};  // most bytes of one write taken

private:
    panes::LinkKind kind_;
    std::mutex lock_;
    std::vector<std::string> offered_;
    std::string taken_;
};

TEST_F(TransmitTest, AMessageGoesOutInOneWriteAndIsCounted) {
    using R = panes::TransmitPath::MessageResult;
    RecordingLink link(panes::LinkKind::Tcp);
    pane_->Transmit().SetLink(&link);
    const std::string message = "\r\n" + std::string(700, 'x') + "\x84\x0A";
    EXPECT_EQ(pane_->Transmit().WriteMessage(message, nullptr), R::Sent);
    EXPECT_EQ(link.Offered(), std::vector<std::string>{message});
    EXPECT_EQ(pane_->Counters().Sent(), message.size());
    EXPECT_EQ(pane_->Transmit().WriteMessage("", nullptr), R::Nothing);
    EXPECT_EQ(link.Offered().size(), 1u);
}

TEST_F(TransmitTest, WhatAStreamDidNotTakeFollowsAndALostLinkEndsTheMessage) {
    using R = panes::TransmitPath::MessageResult;
    RecordingLink link(panes::LinkKind::Tcp);
    pane_->Transmit().SetLink(&link);
    link.take = 3;
    EXPECT_EQ(pane_->Transmit().WriteMessage("ABCDEFGH", nullptr), R::Sent);
    EXPECT_EQ(link.Offered(), (std::vector<std::string>{"ABCDEFGH", "DEFGH", "GH"}));
    EXPECT_EQ(link.Taken(), "ABCDEFGH");
    RecordingLink losing(panes::LinkKind::Serial);
    pane_->Transmit().SetLink(&losing);
    losing.take = 0;  // takes nothing until it is lost
    std::thread lose([&] {
        Sleep(30);
        losing.ready = false;
    });
    EXPECT_EQ(pane_->Transmit().WriteMessage("XY", nullptr), R::LinkLost);
    lose.join();
    EXPECT_EQ(losing.Taken(), "");
    platform::StopSignal stop;
    stop.Raise();
    RecordingLink stuck(panes::LinkKind::Tcp);
    stuck.take = 0;
    pane_->Transmit().SetLink(&stuck);
    EXPECT_EQ(pane_->Transmit().WriteMessage("XY", &stop), R::Stopped);
}

TEST_F(TransmitTest, OnUdpAMessageOverOneDatagramIsRefusedWhole) {
    using R = panes::TransmitPath::MessageResult;
    RecordingLink link(panes::LinkKind::Udp);
    pane_->Transmit().SetLink(&link);
    EXPECT_EQ(pane_->Transmit().WriteMessage(std::string(1473, 'u'), nullptr), R::TooLong);
    EXPECT_TRUE(link.Offered().empty());
    EXPECT_EQ(pane_->Transmit().WriteMessage(std::string(1472, 'u'), nullptr), R::Sent);
    EXPECT_EQ(link.Offered().size(), 1u);
    EXPECT_EQ(pane_->Counters().Sent(), 1472u);
}

TEST_F(TransmitTest, ThePanesChecksumRidesWithTheLastChunkOfTheSendArea) {
    RecordingLink link(panes::LinkKind::Serial);
    pane_->Transmit().SetLink(&link);
    pane_->Transmit().SetChecksum(sendtools::Checksum::Sum8);
    SetDlgItemTextW(wnd_, IDC_S_TX_AREA, std::wstring(600, L'a').c_str());
    CheckDlgButton(wnd_, IDC_S_TX_NEWLINE, BST_CHECKED);
    pane_->Transmit().OnSendButton();
    ASSERT_TRUE(PumpUntilIdle());
    const char sum = static_cast<char>((600 * 'a') & 0xFF);
    EXPECT_EQ(link.Offered(), (std::vector<std::string>{"\r\n", std::string(512, 'a'), std::string(88, 'a') + sum}));
    EXPECT_EQ(pane_->Counters().Sent(), 603u);
}

TEST_F(TransmitTest, TheSendButtonAndAJobOfMessagesExcludeEachOther) {
    using J = panes::TransmitPath::JobStart;
    RecordingLink link(panes::LinkKind::Serial);
    pane_->Transmit().SetLink(&link);
    {
        BoxWatcher watcher(GetCurrentThreadId());
        ASSERT_EQ(pane_->Transmit().StartMessageJob([](const platform::StopSignal& stop) { stop.Sleep(10000); }),
                  J::Started);
        EXPECT_TRUE(pane_->Transmit().MessageJobRunning());
        EXPECT_EQ(pane_->Transmit().StartMessageJob([](const platform::StopSignal&) {}), J::MessageJobRunning);
        SetDlgItemTextW(wnd_, IDC_S_TX_AREA, L"data");
        pane_->Transmit().OnSendButton();
        ASSERT_TRUE(PumpUntil([&] { return !watcher.Boxes().empty(); }, 3000));
        EXPECT_EQ(watcher.Boxes()[0].text, L"命令列表正在该端口上发送，请先在命令列表中停止。");
        EXPECT_EQ(watcher.Boxes()[0].caption, L"警告");
        EXPECT_FALSE(pane_->Transmit().SendJobRunning());
        pane_->Transmit().StopMessageJob();
        EXPECT_FALSE(pane_->Transmit().MessageJobRunning());
        EXPECT_TRUE(link.Offered().empty());
    }
    // A loop send holds a job of messages back; a link that is not ready
    // gives the pane's own warning and starts none.
    CheckDlgButton(wnd_, IDC_S_TX_LOOP, BST_CHECKED);
    pane_->Transmit().OnSendButton();
    EXPECT_TRUE(pane_->Transmit().SendJobRunning());
    EXPECT_EQ(pane_->Transmit().StartMessageJob([](const platform::StopSignal&) {}), J::SendJobRunning);
    pane_->Transmit().StopSendJob();
    link.ready = false;
    BoxWatcher watcher(GetCurrentThreadId());
    EXPECT_EQ(pane_->Transmit().StartMessageJob([](const platform::StopSignal&) {}), J::NotReady);
    ASSERT_TRUE(PumpUntil([&] { return !watcher.Boxes().empty(); }, 3000));
    EXPECT_EQ(watcher.Boxes()[0].text, L"not ready");
}

// The pane's tools with a hub that keeps what the repliers tell it.
class ToolsTest : public TransmitTest {
protected:
    struct Hub : sendtools::ReplyHub {
        void TurnOn(bool on) { on_.store(on); }
        void OnStorm() override {
            on_.store(false);
            storms.fetch_add(1);
        }
        void OnTooLong(size_t) override { tooLong.fetch_add(1); }
        std::atomic<int> storms{0};
        std::atomic<int> tooLong{0};
    };
    void SetUp() override {
        TransmitTest::SetUp();
        tools_ = std::make_unique<sendtools::PaneTools>(*pane_, hub_);
        pane_->Transmit().SetLink(&link_);
    }
    void TearDown() override {
        tools_->Replies().Stop();
        tools_.reset();
        TransmitTest::TearDown();
    }
    void Receive(const std::string& bytes) {
        pane_->Receive().OnChunk(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
    }
    static sendtools::ReplyEngine::Rule Rule(uint64_t id, const std::string& pattern, const std::string& reply,
                                             uint32_t delay = 0) {
        sendtools::ReplyEngine::Rule r;
        r.id = id;
        r.pattern = pattern;
        r.message = std::make_shared<const std::string>(reply);
        r.delayMs = delay;
        return r;
    }
    void Start(std::vector<sendtools::ReplyEngine::Rule> rules) {
        tools_->Replies().SetRules(std::move(rules));
        hub_.TurnOn(true);
        tools_->Replies().Start();
    }

    Hub hub_;
    RecordingLink link_{panes::LinkKind::Tcp};
    std::unique_ptr<sendtools::PaneTools> tools_;
};

TEST_F(ToolsTest, AWaitStepSeesOnlyWhatArrivesAfterItStarts) {
    sendtools::WaitWatch& watch = tools_->Waits();
    Receive("O");
    watch.Arm("OK");
    Receive("K");
    EXPECT_EQ(WaitForSingleObject(watch.FoundEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    Receive("xO");
    Receive("Ky");
    EXPECT_EQ(WaitForSingleObject(watch.FoundEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    watch.Disarm();
}

TEST_F(ToolsTest, APatternSplitAcrossReadsOfAFrameIsAnsweredOnceAfterTheGap) {
    Start({Rule(1, "PING", "PONG")});
    Receive("xPI");
    Sleep(5);
    const DWORD last = GetTickCount();
    Receive("NGyPING");
    ASSERT_TRUE(PumpUntil([&] { return !link_.Offered().empty(); }, 3000));
    EXPECT_GE(GetTickCount() - last, 15u) << "the frame ends once the gap (20 ms) has passed";
    PumpFor(200);
    EXPECT_EQ(link_.Offered(), std::vector<std::string>{"PONG"});
    EXPECT_EQ(pane_->Counters().Sent(), 4u);
    // Off: bytes are not looked at, waiting replies are dropped.
    Start({Rule(2, "D", "late", 200)});
    Receive("D");
    Sleep(50);
    tools_->Replies().Stop();
    PumpFor(400);
    EXPECT_EQ(link_.Offered().size(), 1u);
}

TEST_F(ToolsTest, AReplyTooLongForOneDatagramIsNotSentAndTheHubIsTold) {
    RecordingLink udp(panes::LinkKind::Udp);
    pane_->Transmit().SetLink(&udp);
    Start({Rule(1, "Q", std::string(1473, 'r')), Rule(2, "Q", "short")});
    Receive("Q");
    ASSERT_TRUE(PumpUntil([&] { return !udp.Offered().empty(); }, 3000));
    EXPECT_EQ(hub_.tooLong.load(), 1);
    EXPECT_EQ(udp.Offered(), std::vector<std::string>{"short"});
    tools_->Replies().Stop();
    pane_->Transmit().SetLink(&link_);
}

TEST_F(ToolsTest, TheStormGuardLetsAHundredRepliesGoInASecondAndTellsTheHub) {
    panes::FrameOptions everyRead;
    everyRead.gap = 0;
    pane_->Receive().ApplyFrameSettings(everyRead);
    Start({Rule(1, "X", "r"), Rule(2, "X", "r"), Rule(3, "X", "r"), Rule(4, "X", "r"), Rule(5, "X", "r")});
    for (int i = 0; i < 30; ++i) Receive("X");
    ASSERT_TRUE(PumpUntil([&] { return hub_.storms.load() > 0; }, 3000));
    PumpFor(200);
    EXPECT_EQ(link_.Offered().size(), 100u);
    EXPECT_EQ(hub_.storms.load(), 1);
    EXPECT_FALSE(hub_.On());
}

}  // namespace
