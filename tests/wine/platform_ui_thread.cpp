// The UI-thread facility and the worker type on real threads: calls run on
// the window's thread and in order, a stop withdraws a worker's blocked call
// so that its owner can wait for it on the window's thread, an owned call
// lets the owner stop the worker from inside that call, and completion is
// told only once the body and its captures are gone.
#include "platform/ui_thread_win.h"
#include "platform/worker_win.h"
#include "tests/wine/glue_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::StopSignal;
using platform::UiThread;
using platform::Worker;

// Waits, without serving any message, until a sent message waits in this
// thread's queue.
bool SentMessageWaiting(DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
    return true;
}

TEST(UiThread, CallRunsOnTheWindowThreadAndReturnsAfterIt) {
    UiThread& ui = UiThread::Current();
    EXPECT_EQ(&ui, &UiThread::Current());  // one facility per thread
    EXPECT_TRUE(ui.IsCurrent());
    const DWORD mine = GetCurrentThreadId();
    std::atomic<bool> finished{false};
    DWORD ranOn = 0;
    int value = 0;
    bool result = false;
    int seen = -1;
    std::thread caller([&] {
        result = ui.Call([&] {
            ranOn = GetCurrentThreadId();
            value = 42;
        });
        seen = value;  // written by the call before Call returned
        finished = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    caller.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, mine);
    EXPECT_EQ(seen, 42);
    // On its own thread a call runs at once; a post waits for the loop.
    int order = 0;
    EXPECT_TRUE(ui.Call([&] { order = 1; }));
    EXPECT_EQ(order, 1);
    EXPECT_TRUE(ui.Post([&] { order = 2; }));
    EXPECT_EQ(order, 1);
    EXPECT_TRUE(PumpUntil([&] { return order == 2; }));
}

TEST(UiThread, PostedCallsRunInTheOrderTheyWerePosted) {
    UiThread& ui = UiThread::Current();
    constexpr int kEach = 400;
    std::vector<std::pair<int, int>> ran;  // (poster, sequence), window's thread only
    auto poster = [&](int who) {
        for (int i = 0; i < kEach; ++i) EXPECT_TRUE(ui.Post([&ran, who, i] { ran.emplace_back(who, i); }));
    };
    std::thread a(poster, 0), b(poster, 1);
    a.join();
    b.join();
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(ui.Post([&ran, i] { ran.emplace_back(2, i); }));
    ASSERT_TRUE(PumpUntil([&] { return ran.size() == 3 * kEach; }));
    int next[3] = {0, 0, 0};
    for (const auto& r : ran) {
        EXPECT_EQ(r.second, next[r.first]) << "poster " << r.first;
        next[r.first] = r.second + 1;
    }
    // Everything posted from the window's own thread came after the others.
    for (size_t i = 2 * kEach; i < ran.size(); ++i) EXPECT_EQ(ran[i].first, 2);
}

TEST(UiThread, StopWithdrawsABlockedCallSoTheOwnerCanWaitWithoutServingIt) {
    UiThread& ui = UiThread::Current();
    std::atomic<int> ran{0}, refused{0};
    Worker worker;
    ASSERT_TRUE(worker.Start([&](const StopSignal& stop) {
        while (!stop.Raised()) {
            if (ui.Call([&] { ++ran; }, &stop)) continue;
            ++refused;
        }
    }));
    // One call goes through, then the next is left waiting in the queue
    // while the window's thread (this one) asks for the stop and waits for
    // the worker without serving it.
    ASSERT_TRUE(PumpUntil([&] { return ran.load() >= 1; }));
    ASSERT_TRUE(SentMessageWaiting());
    const int before = ran.load();
    worker.RequestStop();
    EXPECT_TRUE(worker.Wait(5000)) << "the worker stayed blocked in its call";
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(refused.load(), 1);
    // The withdrawn call never runs, even once the messages are served.
    PumpFor(100);
    EXPECT_EQ(ran.load(), before);
}

TEST(UiThread, OwnedCallLetsTheOwnerStopTheWorkerFromInsideIt) {
    UiThread& ui = UiThread::Current();
    Worker worker;
    std::atomic<bool> called{false}, result{true}, waited{false};
    auto flag = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(worker.Start([&](const StopSignal& stop) {
        // The function runs on the window's thread and, as a message box's
        // loop would, lets the owner stop the worker while it runs.
        result = ui.CallOwned(
            [&worker, &waited, flag] {
                worker.RequestStop();
                waited = worker.Wait(5000);
                flag->store(true);
            },
            &stop);
        called = true;
    }));
    ASSERT_TRUE(PumpUntil([&] { return flag->load(); }, 10000));
    EXPECT_TRUE(waited.load()) << "the owner could not see the worker complete";
    EXPECT_TRUE(called.load());
    EXPECT_FALSE(result.load());  // the worker stopped waiting for the running call
}

TEST(UiThread, CallsToAThreadThatEndedRunNothing) {
    UiThread* gone = nullptr;
    std::thread t([&] { gone = &UiThread::Current(); });
    t.join();
    ASSERT_NE(gone, nullptr);
    bool ran = false;
    EXPECT_FALSE(gone->Call([&] { ran = true; }));
    EXPECT_FALSE(gone->Post([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(UiThread, AnExceptionInACallIsCaughtAndTheCallCompletes) {
    UiThread& ui = UiThread::Current();
    std::atomic<bool> finished{false};
    bool result = false;
    std::thread caller([&] {
        result = ui.Call([] { throw 1; });
        finished = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    caller.join();
    EXPECT_TRUE(result);
}

TEST(Worker, CompletesOnlyOnceTheBodyAndItsCapturesAreGone) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto token = std::make_shared<int>(7);
    std::atomic<bool> sawStop{false}, finished{false};
    Worker worker;
    EXPECT_TRUE(worker.Wait(0));  // nothing started: nothing to wait for
    ASSERT_TRUE(worker.Start([&, token](const StopSignal& stop) {
        while (stop.Sleep(1000)) {}
        sawStop = true;
        WaitForSingleObject(release, INFINITE);  // clean-up after the stop
        finished = true;
    }));
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(worker.Start([](const StopSignal&) {}));  // one run at a time
    EXPECT_FALSE(worker.StopRequested());
    worker.RequestStop();
    EXPECT_TRUE(worker.StopRequested());
    // Stopped but not yet complete: the owner must not take it as gone.
    EXPECT_FALSE(worker.Wait(100));
    EXPECT_FALSE(worker.Finish("test worker", 50));  // gives up, with a trace line
    EXPECT_TRUE(worker.Running());
    SetEvent(release);
    ASSERT_TRUE(worker.Finish("test worker", 5000));
    EXPECT_TRUE(sawStop.load());
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(worker.Running());
    // A new run has a stop signal of its own.
    std::atomic<bool> freshStop{true};
    ASSERT_TRUE(worker.Start([&](const StopSignal& stop) { freshStop = stop.Raised(); }));
    ASSERT_TRUE(worker.Wait(5000));
    EXPECT_FALSE(freshStop.load());
    CloseHandle(release);
}

TEST(Worker, StopSignalSleepEndsEarlyOnceRaised) {
    StopSignal s;
    EXPECT_TRUE(s.Sleep(1));
    std::thread raiser([&] {
        Sleep(20);
        s.Raise();
    });
    EXPECT_FALSE(s.Sleep(60000));
    raiser.join();
    EXPECT_TRUE(s.Raised());
    EXPECT_FALSE(s.Sleep(60000));  // at once once raised
    EXPECT_EQ(WaitForSingleObject(s.Event(), 0), WAIT_OBJECT_0);
}

TEST(Worker, AnExceptionEndsTheBodyAndStillCompletes) {
    Worker worker;
    ASSERT_TRUE(worker.Start([](const StopSignal&) { throw 3; }));
    EXPECT_TRUE(worker.Wait(5000));
}

}  // namespace
