// The serial pane's transmit path on a window of its own, with a link the
// test shapes: a port that is open at the click and closed by the time the
// send runs, and a port whose state cannot be read. Each send ends with its
// warning box (read and answered by a watcher thread, as a user would) and
// sends nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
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

// Answers every message box of one thread with OK and keeps what it showed.
class BoxWatcher {
public:
    explicit BoxWatcher(DWORD thread) : thread_(thread), worker_([this] { Run(); }) {}
    ~BoxWatcher() {
        done_ = true;
        worker_.join();
    }
    std::vector<SeenBox> Boxes() {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }

private:
    static BOOL CALLBACK Visit(HWND h, LPARAM lp) {
        wchar_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(h))
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    }
    void Run() {
        while (!done_) {
            std::vector<HWND> boxes;
            EnumThreadWindows(thread_, Visit, reinterpret_cast<LPARAM>(&boxes));
            for (HWND box : boxes) {
                const SeenBox seen = ReadBox(box);
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.push_back(seen);
                }
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                // Until it is gone, so that it is counted once.
                for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(2);
            }
            Sleep(5);
        }
    }
    DWORD thread_;
    std::atomic<bool> done_{false};
    std::mutex lock_;
    std::vector<SeenBox> seen_;
    std::thread worker_;
};

class TransmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        wnd_ = CreateWindowExW(0, L"STATIC", L"pane", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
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
    void Child(const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
        CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, wnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    }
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

}  // namespace
