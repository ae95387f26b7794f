// One pane's auto-replies without the link: received bytes cut into frames
// by the idle gap (the rule of the timestamped frames, panes::FrameCutter:
// a read starts a new frame when the gap has passed since the last one; with
// a gap of 0 every read is a frame of its own), the rules whose pattern a
// frame contains, and when each reply is due: a frame ends once the gap has
// passed after its last read, and each rule that matched it answers once,
// its delay after that end, in list order.
//
// The storm guard counts the replies that went out and says when the next
// one would be the 101st within one second (a sliding window).
//
// Times are a monotonic millisecond tick given by the caller. The engine
// does no I/O and holds no lock: the glue guards it.
//
// Platform-free core.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "linkbench/panes/frames.h"
#include "linkbench/sendtools/matcher.h"

namespace sendtools {

constexpr uint64_t kNever = UINT64_MAX;

class ReplyEngine {
public:
    // A rule as the engine needs it: the pattern's bytes and the message it
    // sends (already built, checksum included).
    struct Rule {
        uint64_t id = 0;  // stays the same while the rule is unchanged
        std::string pattern;
        std::shared_ptr<const std::string> message;
        uint32_t delayMs = 0;
        bool once = false;
    };

    // The pane's enabled rules, in list order. A frame under way is matched
    // by the new rules from its next read on; replies already due keep
    // their messages; a once rule that answered stays answered while its id
    // stays.
    void SetRules(std::vector<Rule> rules);
    // Every once rule may answer again, no frame is under way and no reply
    // waits (auto-replies are turned on anew).
    void Restart();
    // No reply waits any more (the open frame is kept).
    void DropPending();

    // One read's bytes, taken at `tick`, with the pane's gap. True when the
    // engine's next wake came earlier (a frame opened, or a reply became due
    // at once), so that a waiting worker should look again.
    bool OnBytes(uint64_t tick, const uint8_t* bytes, size_t count, uint32_t gapMs);
    // At `now`: ends the open frame when its gap has passed, then hands
    // every reply due by now to `due`, in the order they fall due (list
    // order for replies of one frame with the same delay).
    void Poll(uint64_t now, std::vector<std::shared_ptr<const std::string>>* due);
    // When Poll has something to do next (kNever: nothing until more bytes come).
    uint64_t NextWake() const;

    bool FrameOpen() const { return open_; }
    size_t PendingCount() const { return pending_.size(); }

private:
    void CloseFrame(uint64_t end);

    std::vector<Rule> rules_;
    std::vector<StreamMatcher> matchers_;  // one per rule, reset at every frame's start
    std::set<uint64_t> answered_;          // once rules that answered
    panes::FrameCutter cutter_;
    bool open_ = false;
    uint64_t last_ = 0;  // tick of the open frame's last read
    uint32_t gap_ = panes::kFrameGapDefault;
    // Replies waiting, by (due tick, sequence number).
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<const std::string>> pending_;
    uint64_t sequence_ = 0;
};

// At most kLimit replies within any kWindowMs.
class StormGuard {
public:
    static constexpr size_t kLimit = 100;
    static constexpr uint64_t kWindowMs = 1000;
    // A reply would go out at `tick`: true (and counted) while fewer than
    // kLimit went out within the window before it; false when it would be
    // one too many.
    bool Allow(uint64_t tick);
    void Reset() { sent_.clear(); }

private:
    std::deque<uint64_t> sent_;
};

}  // namespace sendtools
