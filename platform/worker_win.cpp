// The worker type (see worker_win.h).
#include "platform/worker_win.h"

#include "platform/trace_win.h"

namespace platform {

StopSignal::StopSignal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

StopSignal::~StopSignal() {
    if (event_) CloseHandle(event_);
}

void StopSignal::Raise() {
    raised_.store(true);
    if (event_) SetEvent(event_);
}

bool StopSignal::Sleep(DWORD ms) const {
    if (raised_.load()) return false;
    if (!event_) {
        ::Sleep(ms);
        return !raised_.load();
    }
    return WaitForSingleObject(event_, ms) == WAIT_TIMEOUT;
}

// The state of one run, shared by the Worker and its thread.
struct Worker::Run {
    StopSignal stop;
    Body body;
    // Manual-reset, set by the thread once the body has returned and been
    // released.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Run() {
        if (done) CloseHandle(done);
    }
};

DWORD WINAPI Worker::ThreadEntry(LPVOID parameter) {
    // The thread's own reference to its run.
    std::unique_ptr<std::shared_ptr<Run>> hold(static_cast<std::shared_ptr<Run>*>(parameter));
    const std::shared_ptr<Run> run = *hold;
    try {
        run->body(run->stop);
    } catch (...) {
        TraceCaught("worker");
    }
    try {
        run->body = nullptr;  // what the body captured goes before the completion
    } catch (...) {
        TraceCaught("worker");
    }
    SetEvent(run->done);
    return 0;
}

Worker::~Worker() { RequestStop(); }

bool Worker::Start(Body body) {
    if (Running()) return false;
    auto run = std::make_shared<Run>();
    if (!run->done) return false;
    run->body = std::move(body);
    auto* parameter = new std::shared_ptr<Run>(run);
    HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, parameter, 0, nullptr);
    if (!thread) {
        delete parameter;
        return false;
    }
    CloseHandle(thread);  // released at once; completion is told by the run's event
    run_ = std::move(run);
    return true;
}

void Worker::RequestStop() {
    if (run_) run_->stop.Raise();
}

bool Worker::StopRequested() const { return run_ && run_->stop.Raised(); }

bool Worker::Wait(DWORD timeoutMs) {
    if (!run_) return true;
    return WaitForSingleObject(run_->done, timeoutMs) == WAIT_OBJECT_0;
}

bool Worker::Finish(const char* who, DWORD timeoutMs) {
    if (Wait(timeoutMs)) return true;
    Trace(who, "still running after its stop");
    return false;
}

bool Worker::Running() const { return run_ && WaitForSingleObject(run_->done, 0) == WAIT_TIMEOUT; }

const StopSignal* Worker::Signal() const { return run_ ? &run_->stop : nullptr; }

}  // namespace platform
