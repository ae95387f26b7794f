// The send tools' part of a pane (see pane_tools_win.h).
#include "linkbench/sendtools/pane_tools_win.h"

#include <algorithm>

#include "linkbench/panes/frames_win.h"
#include "platform/trace_win.h"

namespace sendtools {

// ---- wait steps

WaitWatch::WaitWatch() : found_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WaitWatch::~WaitWatch() {
    if (found_) CloseHandle(found_);
}

void WaitWatch::Arm(std::string pattern) {
    std::lock_guard<std::mutex> hold(lock_);
    matcher_ = StreamMatcher(std::move(pattern));
    ResetEvent(found_);
    armed_.store(true);
}

void WaitWatch::Disarm() {
    armed_.store(false);
    std::lock_guard<std::mutex> hold(lock_);
    matcher_ = StreamMatcher();
}

void WaitWatch::OnBytes(const uint8_t* bytes, size_t count) {
    if (!armed_.load()) return;
    std::lock_guard<std::mutex> hold(lock_);
    if (!armed_.load() || matcher_.Found()) return;
    if (matcher_.Feed(bytes, count)) SetEvent(found_);
}

// ---- auto-replies

AutoReplier::AutoReplier(panes::TerminalPane& pane, ReplyHub& hub)
    : pane_(pane), hub_(hub), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

AutoReplier::~AutoReplier() {
    worker_.RequestStop();
    // The worker may still be finishing: the event stays with the process.
}

void AutoReplier::Listen() { taking_.store(started_ && haveRules_); }

void AutoReplier::SetRules(std::vector<ReplyEngine::Rule> rules) {
    std::lock_guard<std::mutex> hold(lock_);
    haveRules_ = !rules.empty();
    engine_.SetRules(std::move(rules));
    Listen();
}

void AutoReplier::Start() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        engine_.Restart();
        started_ = true;
        Listen();
    }
    if (!worker_.Running()) worker_.Start([this](const platform::StopSignal& stop) { Run(stop); });
}

void AutoReplier::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        started_ = false;
        Listen();
        engine_.DropPending();
    }
    worker_.RequestStop();
    worker_.Finish("auto-reply");
}

void AutoReplier::OnBytes(const uint8_t* bytes, size_t count) {
    if (!taking_.load()) return;
    const uint64_t tick = panes::FrameTickNow();
    const uint32_t gap = pane_.Receive().Frames().Get().gap;
    bool sooner = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (started_) sooner = engine_.OnBytes(tick, bytes, count, gap);
    }
    if (sooner) SetEvent(wake_);
}

// The worker: sends each reply as it falls due, then sleeps until the next
// one could (a frame's end, a delay), or until the receive tap says that
// this moved sooner.
void AutoReplier::Run(const platform::StopSignal& stop) {
    StormGuard guard;
    std::vector<std::shared_ptr<const std::string>> due;
    while (!stop.Raised()) {
        uint64_t wake = kNever;
        {
            std::lock_guard<std::mutex> hold(lock_);
            engine_.Poll(panes::FrameTickNow(), &due);
            wake = engine_.NextWake();
        }
        for (const auto& message : due) {
            if (stop.Raised() || !hub_.On()) break;
            if (!guard.Allow(panes::FrameTickNow())) {
                hub_.OnStorm();
                return;
            }
            if (pane_.Transmit().WriteMessage(*message, &stop) == panes::TransmitPath::MessageResult::TooLong)
                hub_.OnTooLong(message->size());
        }
        due.clear();
        const uint64_t now = panes::FrameTickNow();
        DWORD timeout = INFINITE;
        if (wake != kNever) timeout = wake > now ? static_cast<DWORD>(std::min<uint64_t>(wake - now, 60000)) : 0;
        const HANDLE handles[2] = {wake_, stop.Event()};
        WaitForMultipleObjects(2, handles, FALSE, timeout);
    }
}

// ---- the pane's part

PaneTools::PaneTools(panes::TerminalPane& pane, ReplyHub& hub) : pane_(pane), replies_(pane, hub) {
    pane_.SetReceiveTap(this);
}

PaneTools::~PaneTools() { pane_.SetReceiveTap(nullptr); }

void PaneTools::OnReceived(const uint8_t* bytes, size_t count) {
    waits_.OnBytes(bytes, count);
    replies_.OnBytes(bytes, count);
}

}  // namespace sendtools
