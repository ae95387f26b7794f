// One worker type for every background thread of the programs: start, a
// stop request and a completion handshake.
//
// A Worker runs one body on a thread of its own. The owner (usually the
// window's thread) asks it to stop with RequestStop and learns that the body
// has returned with Wait: once Wait answers true, the body and everything it
// captured are gone, so the worker can no longer touch shared state. The
// stop request is a StopSignal, which the body polls between steps, sleeps
// on, and hands to the UI-thread calls it makes (ui_thread_win.h), so that a
// worker blocked in a call into the window's thread gives up that call as
// soon as the owner asks it to stop. That is what keeps an owner that waits
// for its worker on the window's thread from waiting for ever.
//
// Threads: Start, RequestStop, Wait and Running are called by the owner's
// thread (one owner per Worker). StopSignal's Raised and Sleep may be called
// from any thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

// How long an owner waits for a stopped worker before it goes on without it.
// A worker that sees its stop between its steps ends within milliseconds;
// only a call the system still holds (a serial write under flow control)
// can keep it longer, and a stopped worker makes no further call into the
// window's thread in any case.
constexpr DWORD kStopWaitMs = 2000;

// A stop request: a flag and a manual-reset event that is signalled once the
// flag is raised. It is never lowered again; a new run gets a new signal.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    bool Raised() const { return raised_.load(); }
    // The event, for waits on several objects (signalled once raised).
    HANDLE Event() const { return event_; }
    // Sleeps for `ms` milliseconds, or less when the stop is requested
    // meanwhile. Returns true when the whole time passed, false when the
    // stop came (at once when it was already raised).
    bool Sleep(DWORD ms) const;

private:
    std::atomic<bool> raised_{false};
    HANDLE event_;
};

class Worker {
public:
    // The body runs on the worker's thread; it returns once it sees the stop
    // (or when its work is done).
    using Body = std::function<void(const StopSignal& stop)>;

    Worker() = default;
    // Requests a stop of a running body but does not wait for it: the run's
    // state is shared with its thread, so the thread stays safe.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts `body` on a new thread, with a new stop signal and a new
    // completion event (a run never sees another run's). The thread handle
    // is released at once. Returns false, running nothing, when a previous
    // run has not completed yet or the thread could not be created.
    bool Start(Body body);
    // Asks the running body to stop (no effect when none runs).
    void RequestStop();
    bool StopRequested() const;
    // Waits up to `timeoutMs` for the body to return. True when it has (or
    // when nothing was started); false when the time ran out first.
    bool Wait(DWORD timeoutMs = INFINITE);
    // Waits up to `timeoutMs` for the body to return; when the time runs out
    // first, writes the trace line "<who>: still running after its stop" and
    // returns false. Going on is safe then: the run's state is shared with
    // its thread.
    bool Finish(const char* who, DWORD timeoutMs = kStopWaitMs);
    // Started, and the body has not returned yet.
    bool Running() const;
    // The stop signal of the current run (null before the first start).
    const StopSignal* Signal() const;

private:
    struct Run;
    static DWORD WINAPI ThreadEntry(LPVOID parameter);
    std::shared_ptr<Run> run_;
};

}  // namespace platform
