// One pane's auto-replies without the link (see replies.h).
#include "linkbench/sendtools/replies.h"

namespace sendtools {

void ReplyEngine::SetRules(std::vector<Rule> rules) {
    std::set<uint64_t> kept;
    for (const Rule& r : rules)
        if (answered_.count(r.id)) kept.insert(r.id);
    answered_.swap(kept);
    rules_ = std::move(rules);
    matchers_.clear();
    matchers_.reserve(rules_.size());
    for (const Rule& r : rules_) matchers_.emplace_back(r.pattern);
}

void ReplyEngine::Restart() {
    answered_.clear();
    pending_.clear();
    open_ = false;
    cutter_.Reset();
    for (StreamMatcher& m : matchers_) m.Reset();
}

void ReplyEngine::DropPending() { pending_.clear(); }

bool ReplyEngine::OnBytes(uint64_t tick, const uint8_t* bytes, size_t count, uint32_t gapMs) {
    if (count == 0) return false;
    const uint64_t before = NextWake();
    if (open_ && cutter_.StartsFrame(tick, gap_)) CloseFrame(last_ + gap_);
    gap_ = gapMs;
    if (!open_) {
        open_ = true;
        for (StreamMatcher& m : matchers_) m.Reset();
    }
    for (size_t i = 0; i < matchers_.size(); ++i) {
        if (rules_[i].once && answered_.count(rules_[i].id)) continue;
        matchers_[i].Feed(bytes, count);
    }
    cutter_.Took(panes::FrameKind::Received, tick);
    last_ = tick;
    if (gap_ == 0) CloseFrame(tick);
    return NextWake() < before;
}

void ReplyEngine::CloseFrame(uint64_t end) {
    open_ = false;
    for (size_t i = 0; i < matchers_.size(); ++i) {
        if (!matchers_[i].Found()) continue;
        const Rule& r = rules_[i];
        if (r.once) {
            if (answered_.count(r.id)) continue;
            answered_.insert(r.id);
        }
        pending_.emplace(std::make_pair(end + r.delayMs, sequence_++), r.message);
    }
}

void ReplyEngine::Poll(uint64_t now, std::vector<std::shared_ptr<const std::string>>* due) {
    if (open_ && now >= last_ + gap_) CloseFrame(last_ + gap_);
    while (!pending_.empty() && pending_.begin()->first.first <= now) {
        due->push_back(pending_.begin()->second);
        pending_.erase(pending_.begin());
    }
}

uint64_t ReplyEngine::NextWake() const {
    uint64_t wake = kNever;
    if (open_) wake = last_ + gap_;
    if (!pending_.empty() && pending_.begin()->first.first < wake) wake = pending_.begin()->first.first;
    return wake;
}

bool StormGuard::Allow(uint64_t tick) {
    while (!sent_.empty() && tick - sent_.front() >= kWindowMs) sent_.pop_front();
    if (sent_.size() >= kLimit) return false;
    sent_.push_back(tick);
    return true;
}

}  // namespace sendtools
