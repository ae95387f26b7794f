// The serial pane's receive path on a window of its own whose commands reach
// the pane as the main window routes them: the record of the receive boxes
// follows a click, a posted click (as the test driver clicks) and the
// program's own unchecking after a cancelled save dialog; a reader keeps
// reading while the window's thread is busy, and everything it read is then
// shown in order, the counter never ahead of the display; the queue's bound
// holds a reader while the window does not drain, and a stop releases it
// without losing a chunk.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "linkbench/resources/resource.h"
#include "platform/ui_thread_win.h"
#include "platform/worker_win.h"
#include "tests/wine/glue_support.h"

namespace {

using panes::ReceiveBoxStates;
using panes::TerminalPane;

TerminalPane* g_pane = nullptr;

// The pane's commands, routed through its own message map as the main
// window routes them.
LRESULT CALLBACK RouteCommands(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_COMMAND && g_pane) {
        LRESULT result = 0;
        dlgkit::RouteMessage(*g_pane, msg, wParam, lParam, result);
        return 0;
    }
    return DefSubclassProc(wnd, msg, wParam, lParam);
}

// What the display control was given: the number of appends and the
// longest one.
struct Appends {
    size_t calls = 0;
    size_t longest = 0;
};

LRESULT CALLBACK CountAppends(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (msg == EM_REPLACESEL) {
        auto* seen = reinterpret_cast<Appends*>(data);
        ++seen->calls;
        seen->longest = std::max(seen->longest, wcslen(reinterpret_cast<const wchar_t*>(lParam)));
    }
    return DefSubclassProc(wnd, msg, wParam, lParam);
}

std::string Printable(size_t n, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < from + n; ++i) s.push_back(static_cast<char>(0x21 + (i * 7) % 90));
    return s;
}

class ReceiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        wnd_ = MakeHostWindow(L"pane", 600, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ASSERT_TRUE(wnd_);
        ASSERT_TRUE(SetWindowSubclass(wnd_, RouteCommands, 1, 0));
    }
    void TearDown() override {
        // Whatever a test left posted for the pane runs before it goes.
        PumpFor(100);
        g_pane = nullptr;
        delete pane_;
        RemoveWindowSubclass(wnd_, RouteCommands, 1);
        DestroyWindow(wnd_);
    }
    // The pane over the receive controls (the display only when asked for).
    void MakePane(bool display) {
        if (display)
            Child(L"EDIT", L"", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, IDC_S_RX_AREA, 400, 200);
        for (int id : {IDC_S_RX_HEX, IDC_S_RX_STOP, IDC_S_RX_SAVE}) Child(L"BUTTON", L"", BS_AUTOCHECKBOX, id);
        Child(L"BUTTON", L"清空显示", BS_PUSHBUTTON, IDC_S_RX_CLEAR);
        for (int id : {IDC_S_SENT, IDC_S_RECV}) Child(L"STATIC", L"0", 0, id);
        pane_ = new TerminalPane(panes::kSerialPaneIds, wnd_, platform::UiThread::Current());
        g_pane = pane_;
    }
    void Child(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int w = 100, int h = 20) {
        MakeChild(wnd_, cls, text, style, id, w, h);
    }
    HWND Item(int id) { return GetDlgItem(wnd_, id); }
    ReceiveBoxStates Boxes() {
        return ReceiveBoxStates{IsDlgButtonChecked(wnd_, IDC_S_RX_HEX) == BST_CHECKED,
                                IsDlgButtonChecked(wnd_, IDC_S_RX_STOP) == BST_CHECKED,
                                IsDlgButtonChecked(wnd_, IDC_S_RX_SAVE) == BST_CHECKED};
    }
    unsigned long Shown() {
        wchar_t buf[32] = {};
        GetDlgItemTextW(wnd_, IDC_S_RECV, buf, 32);
        return wcstoul(buf, nullptr, 10);
    }
    std::string Display() {
        const int n = GetWindowTextLengthA(Item(IDC_S_RX_AREA));
        std::string s(static_cast<size_t>(n) + 1, '\0');
        s.resize(static_cast<size_t>(GetWindowTextA(Item(IDC_S_RX_AREA), &s[0], n + 1)));
        return s;
    }
    void Receive(const std::string& bytes, const platform::StopSignal* stop = nullptr) {
        pane_->Receive().OnChunk(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stop);
    }

    HWND wnd_ = nullptr;
    TerminalPane* pane_ = nullptr;
};

// Cancels the save dialog of a thread once it shows, and takes what the
// record says while it is open.
class DialogCanceller {
public:
    DialogCanceller(DWORD thread, TerminalPane& pane) : thread_(thread), pane_(pane), worker_([this] { Run(); }) {}
    ~DialogCanceller() {
        done_ = true;
        worker_.join();
    }
    bool sawDialog = false;
    ReceiveBoxStates during;

private:
    static BOOL CALLBACK Visit(HWND h, LPARAM lp) {
        wchar_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(lp) = h;
        return TRUE;
    }
    void Run() {
        while (!done_) {
            HWND dialog = nullptr;
            EnumThreadWindows(thread_, Visit, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                during = pane_.Receive().RecordedBoxes();
                // A chunk while the dialog is open: counted, neither saved nor shown.
                pane_.Receive().OnChunk(reinterpret_cast<const uint8_t*>("late"), 4, nullptr);
                sawDialog = true;
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            Sleep(5);
        }
    }
    DWORD thread_;
    TerminalPane& pane_;
    std::atomic<bool> done_{false};
    std::thread worker_;
};

}  // namespace

TEST_F(ReceiveTest, BoxRecordFollowsClicksPostedClicksAndTheProgramsOwnChecks) {
    MakePane(true);
    EXPECT_EQ(pane_->Receive().RecordedBoxes(), ReceiveBoxStates{});
    // A click handled at once, and a click posted as the test driver posts
    // it, both through the window's command.
    SendMessageW(Item(IDC_S_RX_HEX), BM_CLICK, 0, 0);
    EXPECT_EQ(pane_->Receive().RecordedBoxes(), (ReceiveBoxStates{true, false, false}));
    PostMessageW(Item(IDC_S_RX_STOP), BM_CLICK, 0, 0);
    PumpFor(50);
    EXPECT_EQ(pane_->Receive().RecordedBoxes(), (ReceiveBoxStates{true, true, false}));
    PostMessageW(Item(IDC_S_RX_STOP), BM_CLICK, 0, 0);
    PostMessageW(Item(IDC_S_RX_HEX), BM_CLICK, 0, 0);
    PumpFor(50);
    EXPECT_EQ(pane_->Receive().RecordedBoxes(), ReceiveBoxStates{});
    Receive("shown");
    PumpFor(100);
    EXPECT_EQ(Display(), "shown");
    // The save box: checked while its dialog is open (a chunk then is
    // dropped), unchecked by the program when the dialog is cancelled.
    {
        DialogCanceller canceller(GetCurrentThreadId(), *pane_);
        SendMessageW(Item(IDC_S_RX_SAVE), BM_CLICK, 0, 0);
        PumpFor(50);
        ASSERT_TRUE(canceller.sawDialog);
        EXPECT_EQ(canceller.during, (ReceiveBoxStates{false, false, true}));
    }
    EXPECT_EQ(Boxes(), ReceiveBoxStates{});
    EXPECT_EQ(pane_->Receive().RecordedBoxes(), ReceiveBoxStates{});
    Receive("again");
    PumpFor(100);
    EXPECT_EQ(Display(), "shownagain");
    EXPECT_EQ(Shown(), 14u);
}

// The window's thread serves nothing while the reader reads 200 chunks: the
// reader never waits for it. Then every chunk shows, in order, given to the
// control in pieces of kDisplayPieceChars characters (never in one large
// append), and at no moment does the counter show more than the display
// holds.
TEST_F(ReceiveTest, ReaderKeepsReadingWhileTheWindowIsBusyAndNothingIsLost) {
    MakePane(true);
    Appends appends;
    ASSERT_TRUE(SetWindowSubclass(Item(IDC_S_RX_AREA), CountAppends, 1, reinterpret_cast<DWORD_PTR>(&appends)));
    const size_t kChunk = 1000, kChunks = 200;
    std::atomic<size_t> read{0};
    std::thread reader([&] {
        for (size_t i = 0; i < kChunks; ++i) {
            Receive(Printable(kChunk, i * kChunk));
            read.fetch_add(1);
        }
    });
    const DWORD start = GetTickCount();
    while (read.load() < kChunks && GetTickCount() - start < 10000) Sleep(5);  // busy: no message served
    EXPECT_EQ(read.load(), kChunks) << "the reader waited for the window";
    reader.join();
    EXPECT_EQ(pane_->Counters().Received(), kChunk * kChunks);
    EXPECT_EQ(Shown(), 0u);
    EXPECT_EQ(Display(), "");
    // Draining, one message at a time.
    const DWORD drainStart = GetTickCount();
    while (Shown() < kChunk * kChunks && GetTickCount() - drainStart < 60000) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        DispatchMessageW(&msg);
        ASSERT_LE(Shown(), static_cast<unsigned long>(GetWindowTextLengthW(Item(IDC_S_RX_AREA))))
            << "the counter ran ahead of the display";
    }
    EXPECT_EQ(Shown(), kChunk * kChunks);
    EXPECT_EQ(Display(), Printable(kChunk * kChunks));
    RemoveWindowSubclass(Item(IDC_S_RX_AREA), CountAppends, 1);
    const size_t piece = panes::kDisplayPieceChars;
    EXPECT_EQ(appends.longest, piece);
    EXPECT_EQ(appends.calls, (kChunk * kChunks + piece - 1) / piece);
}

// While the window does not drain, a reader adds chunks until the queue
// holds its bound, then waits; its stop releases it at once, and the chunks
// it still had are queued all the same. Nothing is lost or counted twice.
TEST_F(ReceiveTest, BoundHoldsTheReaderUntilItsStopReleasesIt) {
    MakePane(false);  // no display control: a turn takes chunks without showing them
    const size_t kChunk = 64 * 1024, kChunks = 80;
    const size_t atBound = panes::kQueueBoundBytes / kChunk;
    platform::StopSignal stop;
    std::atomic<size_t> read{0};
    std::thread reader([&] {
        const std::string chunk = Printable(kChunk);
        for (size_t i = 0; i < kChunks; ++i) {
            Receive(chunk, &stop);
            read.fetch_add(1);
        }
    });
    DWORD start = GetTickCount();
    while (read.load() < atBound && GetTickCount() - start < 10000) Sleep(5);
    Sleep(300);  // long enough for a reader that did not wait to run past the bound
    EXPECT_EQ(read.load(), atBound) << "the reader went past the bound";
    EXPECT_EQ(pane_->Counters().Received(), atBound * kChunk);
    stop.Raise();
    start = GetTickCount();
    while (read.load() < kChunks && GetTickCount() - start < 10000) Sleep(1);
    EXPECT_EQ(read.load(), kChunks) << "a stopped reader still waited";
    reader.join();
    EXPECT_EQ(pane_->Counters().Received(), kChunks * kChunk);
    start = GetTickCount();
    while (Shown() < kChunks * kChunk && GetTickCount() - start < 10000) PumpFor(10);
    EXPECT_EQ(Shown(), kChunks * kChunk);
}
