// The order of a command-list run (see sequence.h).
#include "linkbench/sendtools/sequence.h"

namespace sendtools {

SequencePlan::SequencePlan(const PlannedEntry* entries, size_t count, uint32_t passes)
    : entries_(entries), count_(count), passes_(passes) {}

bool SequencePlan::LastEntryOfRun() const { return passes_ != 0 && pass_ == passes_ && index_ == count_; }

SequenceStep SequencePlan::Next() {
    SequenceStep step;
    if (pauseDue_) {
        pauseDue_ = false;
        const PlannedEntry& sent = entries_[index_ - 1];
        if (sent.pauseMs > 0 && !LastEntryOfRun()) {
            step.kind = SequenceStep::Kind::Pause;
            step.entry = index_ - 1;
            step.pass = pass_;
            step.ms = sent.pauseMs;
            return step;
        }
    }
    if (count_ == 0) return step;
    if (index_ == count_) {
        if (passes_ != 0 && pass_ >= passes_) return step;
        ++pass_;
        index_ = 0;
    }
    const PlannedEntry& e = entries_[index_];
    step.entry = index_;
    step.pass = pass_;
    ++index_;
    if (e.wait) {
        step.kind = SequenceStep::Kind::Wait;
    } else {
        step.kind = SequenceStep::Kind::Send;
        pauseDue_ = true;
    }
    return step;
}

}  // namespace sendtools
