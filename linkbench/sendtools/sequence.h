// The order of a command-list run: the entries one after the other, each
// send followed by its pause, each wait step by its wait, and the whole list
// again for every pass of the repeat count (0: until stopped). The pause of
// the run's very last entry is left out: nothing follows it that it could
// hold back.
//
// The plan does no I/O and keeps no time: the runner takes each step,
// carries it out on the pane's send worker and asks for the next.
//
// Platform-free core.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sendtools {

struct SequenceStep {
    enum class Kind : uint8_t {
        Send,   // send entry `entry`
        Pause,  // pause `ms` after entry `entry`
        Wait,   // wait step `entry`
        Done,   // the run is over
    };
    Kind kind = Kind::Done;
    size_t entry = 0;
    uint32_t pass = 0;  // 1 for the first pass
    uint32_t ms = 0;
};

// What the plan needs of an entry.
struct PlannedEntry {
    bool wait = false;
    uint32_t pauseMs = 0;  // a send's pause
};

class SequencePlan {
public:
    // `passes`: how often the list runs, 0 for until stopped.
    SequencePlan(const PlannedEntry* entries, size_t count, uint32_t passes);
    SequenceStep Next();

private:
    bool LastEntryOfRun() const;

    const PlannedEntry* entries_;
    size_t count_;
    uint32_t passes_;
    uint32_t pass_ = 1;
    size_t index_ = 0;
    bool pauseDue_ = false;  // the entry at index_ - 1 was sent; its pause comes next
};

}  // namespace sendtools
