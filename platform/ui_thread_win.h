// The one way for other threads to reach a window's thread: a synchronous
// call and an ordered posted queue, carried by one message-only window per
// thread.
//
// A window belongs to the thread that created it, and only that thread may
// touch it. UiThread::Current(), called on that thread, gives the thread's
// facility (created on first use); the thread hands the reference to the
// workers it starts, and they call into it:
//   - Call runs a function on the window's thread and returns when it has run.
//     It travels as a sent message, so the window's thread runs it ahead of
//     posted messages and also while it waits in a loop that serves sent
//     messages only (a modal pause, a wait for a worker that serves them).
//     Given the caller's StopSignal, a call not yet begun is withdrawn as
//     soon as the stop is requested, and Call returns false: a worker blocked
//     in a call never holds up an owner that waits for the worker's
//     completion on the window's thread.
//   - CallOwned is the same for a function that owns everything it uses (it
//     captures by value): once the stop is requested the caller stops waiting
//     even while the function runs. A function that runs a modal loop (a
//     message box) must be called this way, since the owner may ask the
//     worker to stop from inside that loop.
//   - Post queues a function and returns at once; posted functions run in the
//     order they were posted, each in its own turn of the message loop.
// Called on the window's own thread, Call and CallOwned run the function at
// once; Post still queues it.
//
// An exception leaving a function is caught, traced and dropped. Once the
// thread has ended (its window is gone) calls and posts return false and run
// nothing.
#pragma once
#include <windows.h>

#include <functional>

#include "platform/worker_win.h"

namespace platform {

class UiThread {
public:
    // The facility of the calling thread (its message-only window is
    // created on the first call). The object lives as long as the program.
    static UiThread& Current();

    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    DWORD ThreadId() const { return thread_; }
    bool IsCurrent() const { return GetCurrentThreadId() == thread_; }

    // Any thread. Runs `fn` on the window's thread and returns when it has
    // run: true. False when it did not run: the stop was requested before it
    // began (with `stop` given), or the thread is gone. `fn` may refer to the
    // caller's locals.
    bool Call(const std::function<void()>& fn, const StopSignal* stop = nullptr);
    // Any thread. Like Call, for a function that owns what it uses; returns
    // false also when the caller stopped waiting for a function that was
    // running when the stop came (it finishes on the window's thread).
    bool CallOwned(std::function<void()> fn, const StopSignal* stop);
    // Any thread. Queues `fn` behind every function posted before it;
    // false when it cannot be queued (the thread is gone, or its message
    // queue is full).
    bool Post(std::function<void()> fn);

private:
    UiThread();
    static LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Send(const std::function<void()>* ref, std::function<void()> owned, const StopSignal* stop);

    HWND window_ = nullptr;
    DWORD thread_ = 0;
};

}  // namespace platform
