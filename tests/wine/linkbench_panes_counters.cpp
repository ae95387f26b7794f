// A pane's counters on a window of their own: a request to show them reaches
// the window's thread however the memory they are made in was filled before,
// requests are folded into one while one waits, a stream of requests gets
// one update per gap with its last value shown at the gap's end, and only a
// changed counter is written.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "linkbench/panes/panes_win.h"
#include "linkbench/resources/resource.h"
#include "tests/wine/glue_support.h"

namespace {

using panes::PaneCounters;

class CountersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHostWindow(L"host", 300, 200);
        ASSERT_TRUE(host_);
        for (int id : {IDC_S_SENT, IDC_S_RECV})
            CreateWindowExW(0, L"STATIC", L"0", WS_CHILD, 0, 0, 80, 20, host_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override { DestroyWindow(host_); }

    std::wstring Text(int id) {
        wchar_t buf[32] = {};
        GetDlgItemTextW(host_, id, buf, 32);
        return buf;
    }
    // Handles the messages waiting now; returns how many of them were calls
    // posted to the UI-thread facility's window (the show requests).
    static int PumpPendingCountingPostedCalls() {
        MSG msg;
        int posted = 0;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            wchar_t cls[64] = {};
            GetClassNameW(msg.hwnd, cls, 64);
            if (std::wstring(cls) == L"PlatformUiThreadCalls") ++posted;  // the facility's window
            DispatchMessageW(&msg);
        }
        return posted;
    }

    HWND host_ = nullptr;
};

// The counters are unsigned 32-bit: they show values up to 4294967295 as
// such and wrap past it, as after more than 4 GiB through a pane.
TEST_F(CountersTest, CountersShowUnsignedValuesAndWrapAt2To32) {
    PaneCounters c(host_, panes::kSerialPaneIds, platform::UiThread::Current());
    c.AddReceived(0xFFFFFFFEu);
    c.AddSent(0xFFFFFFFFu);
    c.ShowNow();
    EXPECT_EQ(Text(IDC_S_RECV), L"4294967294");
    EXPECT_EQ(Text(IDC_S_SENT), L"4294967295");
    c.AddReceived(5);
    c.AddSent(1);
    c.ShowSoon();
    PumpFor(100);  // the posted show requests
    EXPECT_EQ(c.Received(), 3u);
    EXPECT_EQ(c.Sent(), 0u);
    EXPECT_EQ(Text(IDC_S_RECV), L"3");
    EXPECT_EQ(Text(IDC_S_SENT), L"0");
}

TEST_F(CountersTest, ShowRequestReachesTheWindowWhateverTheMemoryHeldBefore) {
    // Counters made in memory that held all ones before: a flag that started
    // from those bytes would read as a request already waiting, and no
    // request would ever be posted.
    alignas(PaneCounters) unsigned char memory[sizeof(PaneCounters)];
    for (unsigned char fill : {0xFF, 0x01, 0x00}) {
        std::memset(memory, fill, sizeof memory);
        auto* c = new (memory) PaneCounters(host_, panes::kSerialPaneIds, platform::UiThread::Current());
        c->AddReceived(5);
        c->ShowSoon();
        PumpFor(100);
        EXPECT_EQ(Text(IDC_S_RECV), L"5") << "memory filled with " << int(fill);
        c->AddSent(3);
        c->ShowSoon();
        PumpFor(100);
        EXPECT_EQ(Text(IDC_S_SENT), L"3") << "memory filled with " << int(fill);
        c->Reset();
        EXPECT_EQ(Text(IDC_S_SENT), L"0");
        EXPECT_EQ(Text(IDC_S_RECV), L"0");
        c->~PaneCounters();
    }
}

TEST_F(CountersTest, WaitingRequestsFoldIntoOneAndShowTheLatestCounts) {
    PaneCounters c(host_, panes::kSerialPaneIds, platform::UiThread::Current());
    for (int i = 0; i < 1000; ++i) {
        c.AddReceived(2);
        c.ShowSoon();
    }
    // One request waits: the display still shows the old value until it runs.
    EXPECT_EQ(Text(IDC_S_RECV), L"0");
    EXPECT_EQ(PumpPendingCountingPostedCalls(), 1);
    EXPECT_EQ(Text(IDC_S_RECV), L"2000");
    // A count changed behind the display's back is written again only when
    // the counter itself changes.
    SetDlgItemTextW(host_, IDC_S_RECV, L"x");
    c.ShowNow();
    EXPECT_EQ(Text(IDC_S_RECV), L"x");
    c.AddReceived(1);
    c.ShowNow();
    EXPECT_EQ(Text(IDC_S_RECV), L"2001");
}

TEST_F(CountersTest, AfterAnUpdateRequestsWaitForTheGapWhoseEndShowsTheLastCounts) {
    PaneCounters c(host_, panes::kSerialPaneIds, platform::UiThread::Current());
    c.AddReceived(1);
    c.ShowSoon();
    PumpPending();
    EXPECT_EQ(Text(IDC_S_RECV), L"1");
    // Chunks during the gap: no request reaches the window's thread, and the
    // display keeps the value of the update.
    for (int i = 0; i < 10; ++i) {
        c.AddReceived(1);
        c.ShowSoon();
    }
    EXPECT_EQ(PumpPendingCountingPostedCalls(), 0);
    EXPECT_EQ(Text(IDC_S_RECV), L"1");
    // The stream has ended: the gap's end shows its last value by itself.
    PumpFor(10 * PaneCounters::kShowGapMs);
    EXPECT_EQ(Text(IDC_S_RECV), L"11");
    // Once the gap has passed with nothing changed, the next chunk is shown
    // at the next turn again.
    c.AddSent(7);
    c.ShowSoon();
    PumpPending();
    EXPECT_EQ(Text(IDC_S_SENT), L"7");
}

}  // namespace
