// The send tools' part of one terminal pane: the tap on its receive worker,
// the watch of a command-list wait step, and the pane's auto-replier with
// its worker.
//
// Threads. OnReceived runs on the pane's receive worker and takes only
// short locks: a wait step's match is found there and signalled, and the
// auto-replies' frames are cut and matched there (a few comparisons per
// byte); replies are sent by the replier's own worker, so the receive
// worker never waits for a send. Arm and Disarm are called by the send
// worker of a command-list run; the replier's Start, Stop and SetRules by
// the window's thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "linkbench/panes/pane_win.h"
#include "linkbench/panes/receive_tap.h"
#include "linkbench/sendtools/matcher.h"
#include "linkbench/sendtools/replies.h"
#include "platform/worker_win.h"

namespace sendtools {

// A command-list wait step's look at what the pane receives.
class WaitWatch {
public:
    WaitWatch();
    ~WaitWatch();
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    // The step starts: only bytes received from now on count.
    void Arm(std::string pattern);
    void Disarm();
    // Manual-reset; signalled once the pattern came after Arm.
    HANDLE FoundEvent() const { return found_; }
    // Receive worker.
    void OnBytes(const uint8_t* bytes, size_t count);

private:
    std::atomic<bool> armed_{false};
    std::mutex lock_;
    StreamMatcher matcher_;  // (lock)
    HANDLE found_;
};

// Shared by both panes' repliers: whether auto-replies are on (the master
// box "启用自动应答"), and what the repliers tell the window.
class ReplyHub {
public:
    virtual ~ReplyHub() = default;
    // Any thread.
    bool On() const { return on_.load(); }
    // A replier's worker: its storm guard tripped. Auto-replies are off from
    // now on; the window's thread unchecks the box and says so.
    virtual void OnStorm() = 0;
    // A replier's worker: a reply too long for one datagram was not sent.
    virtual void OnTooLong(size_t bytes) = 0;

protected:
    std::atomic<bool> on_{false};
};

// One pane's auto-replies: the rules of the pane, frames cut and matched as
// the bytes come, and a worker that sends each reply when it falls due,
// through the pane's one-write send, under the storm guard.
class AutoReplier {
public:
    AutoReplier(panes::TerminalPane& pane, ReplyHub& hub);
    ~AutoReplier();
    AutoReplier(const AutoReplier&) = delete;
    AutoReplier& operator=(const AutoReplier&) = delete;

    // Window's thread. The pane's enabled rules in list order.
    void SetRules(std::vector<ReplyEngine::Rule> rules);
    // Auto-replies on: a fresh start (no frame under way, every once rule may
    // answer again, a fresh storm guard) and the worker.
    void Start();
    // Auto-replies off: the worker is stopped and waited for; waiting replies
    // are dropped.
    void Stop();

    // Receive worker.
    void OnBytes(const uint8_t* bytes, size_t count);

private:
    void Run(const platform::StopSignal& stop);
    void Listen();  // (lock) whether received bytes are taken

    panes::TerminalPane& pane_;
    ReplyHub& hub_;
    std::mutex lock_;
    ReplyEngine engine_;               // (lock)
    bool started_ = false;             // (lock)
    bool haveRules_ = false;           // (lock)
    std::atomic<bool> taking_{false};  // started with rules: received bytes are taken
    HANDLE wake_;                      // auto-reset: the engine's next wake came earlier
    platform::Worker worker_;          // window's thread
};

// The send tools' part of one pane, and its receive tap.
class PaneTools : public panes::ReceiveTap {
public:
    PaneTools(panes::TerminalPane& pane, ReplyHub& hub);
    ~PaneTools() override;

    panes::TerminalPane& Pane() { return pane_; }
    WaitWatch& Waits() { return waits_; }
    AutoReplier& Replies() { return replies_; }

    void OnReceived(const uint8_t* bytes, size_t count) override;

private:
    panes::TerminalPane& pane_;
    WaitWatch waits_;
    AutoReplier replies_;
};

}  // namespace sendtools
