// One pane's auto-replies without the link: frames by the idle gap, a
// pattern split across reads within one frame answered once, a frame per
// read with a gap of 0, list order, delays, once rules, rules changed while
// replies wait, and the storm guard's sliding second.
#include "linkbench/sendtools/replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sendtools;

namespace {

ReplyEngine::Rule MakeRule(uint64_t id, const std::string& pattern, const std::string& reply, uint32_t delay = 0,
                           bool once = false) {
    ReplyEngine::Rule r;
    r.id = id;
    r.pattern = pattern;
    r.message = std::make_shared<const std::string>(reply);
    r.delayMs = delay;
    r.once = once;
    return r;
}

struct Feed {
    ReplyEngine engine;
    uint32_t gap = 20;
    void Bytes(uint64_t tick, const std::string& s) {
        engine.OnBytes(tick, reinterpret_cast<const uint8_t*>(s.data()), s.size(), gap);
    }
    // The replies due at `now`, joined by ','.
    std::string Due(uint64_t now) {
        std::vector<std::shared_ptr<const std::string>> due;
        engine.Poll(now, &due);
        std::string out;
        for (const auto& m : due) out += (out.empty() ? "" : ",") + *m;
        return out;
    }
};

}  // namespace

TEST(ReplyEngine, PatternSplitAcrossReadsOfOneFrameAnswersOnceAtTheFrameEnd) {
    Feed f;
    f.engine.SetRules({MakeRule(1, "PING", "PONG")});
    f.Bytes(1000, "xxPI");
    f.Bytes(1010, "NGyyPING");  // 10 ms later: the same frame, the pattern twice
    EXPECT_EQ(f.engine.NextWake(), 1030u);
    EXPECT_EQ(f.Due(1029), "");  // the gap has not passed yet
    EXPECT_EQ(f.Due(1030), "PONG");
    EXPECT_EQ(f.Due(5000), "");
    EXPECT_EQ(f.engine.NextWake(), kNever);
}

TEST(ReplyEngine, GapSeparatesFrames) {
    Feed f;
    f.engine.SetRules({MakeRule(1, "PING", "PONG")});
    f.Bytes(1000, "PI");
    f.Bytes(1020, "NG");  // the gap passed: a frame of its own, no match in either
    EXPECT_EQ(f.Due(2000), "");
    f.Bytes(3000, "PING");
    f.Bytes(3025, "PING");  // a new frame; the first one ends when this one starts
    EXPECT_EQ(f.Due(3025), "PONG");
    EXPECT_EQ(f.Due(3045), "PONG");
}

TEST(ReplyEngine, GapZeroMakesEveryReadAFrameDueAtOnce) {
    Feed f;
    f.gap = 0;
    f.engine.SetRules({MakeRule(1, "A", "1")});
    f.Bytes(10, "AA");
    f.Bytes(10, "A");
    EXPECT_EQ(f.engine.NextWake(), 10u);
    EXPECT_EQ(f.Due(10), "1,1");
}

TEST(ReplyEngine, ListOrderAndDelays) {
    Feed f;
    f.engine.SetRules({MakeRule(1, "X", "first", 0), MakeRule(2, "X", "late", 100), MakeRule(3, "X", "second", 0),
                       MakeRule(4, "Y", "never")});
    f.Bytes(0, "X");
    EXPECT_EQ(f.Due(20), "first,second");
    EXPECT_EQ(f.engine.NextWake(), 120u);
    EXPECT_EQ(f.Due(119), "");
    EXPECT_EQ(f.Due(120), "late");
}

TEST(ReplyEngine, OnceRuleAnswersOnlyOnceUntilRestart) {
    Feed f;
    f.engine.SetRules({MakeRule(1, "Q", "once", 0, true), MakeRule(2, "Q", "every")});
    for (uint64_t t = 0; t < 500; t += 100) f.Bytes(t, "Q");
    EXPECT_EQ(f.Due(1000), "once,every,every,every,every,every");
    // The same rule set again (another rule edited): still answered.
    f.engine.SetRules({MakeRule(1, "Q", "once", 0, true), MakeRule(2, "Q", "every")});
    f.Bytes(2000, "Q");
    EXPECT_EQ(f.Due(3000), "every");
    // Turned on anew: it may answer again.
    f.engine.Restart();
    f.Bytes(4000, "Q");
    EXPECT_EQ(f.Due(5000), "once,every");
    // An edited rule is a new rule (a new id).
    f.engine.SetRules({MakeRule(9, "Q", "edited", 0, true)});
    f.Bytes(6000, "Q");
    EXPECT_EQ(f.Due(7000), "edited");
}

TEST(ReplyEngine, RulesChangedWhileRepliesWait) {
    Feed f;
    f.engine.SetRules({MakeRule(1, "A", "a", 50)});
    f.Bytes(0, "A");
    EXPECT_EQ(f.Due(25), "");
    f.engine.SetRules({});  // the reply already due keeps its message
    EXPECT_EQ(f.Due(70), "a");
    f.engine.SetRules({MakeRule(1, "A", "a", 50)});
    f.Bytes(100, "A");
    EXPECT_EQ(f.Due(125), "");
    f.engine.DropPending();
    EXPECT_EQ(f.Due(500), "");
}

TEST(ReplyEngine, OnBytesTellsWhenTheWorkerMustLookAgain) {
    ReplyEngine e;
    e.SetRules({MakeRule(1, "A", "a")});
    const uint8_t a = 'A';
    EXPECT_TRUE(e.OnBytes(0, &a, 1, 20));   // a frame opened
    EXPECT_FALSE(e.OnBytes(5, &a, 1, 20));  // the frame goes on: its end only moves later
    EXPECT_FALSE(e.OnBytes(5, &a, 0, 20));
}

TEST(StormGuard, HundredRepliesWithinAnySlidingSecond) {
    StormGuard g;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(g.Allow(1000 + i * 5)) << i;
    EXPECT_FALSE(g.Allow(1500));  // the 101st within one second
    EXPECT_FALSE(g.Allow(1999));
    EXPECT_TRUE(g.Allow(2000));  // the first has left the window
    g.Reset();
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(g.Allow(3000));
    EXPECT_FALSE(g.Allow(3000));
    // A steady 100 per second never trips it.
    StormGuard steady;
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(steady.Allow(10000 + i * 10)) << i;
}
