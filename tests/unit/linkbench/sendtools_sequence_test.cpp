// The order of a command-list run: sends with their pauses, wait steps,
// passes of the repeat count, the last pause of a run left out, and a run
// until stopped.
#include "linkbench/sendtools/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sendtools;

namespace {

// The steps as text: S<entry>, P<ms>, W<entry>, with a '|' where a new pass
// starts; at most `limit` steps.
std::string Steps(const std::vector<PlannedEntry>& entries, uint32_t passes, size_t limit = 100) {
    SequencePlan plan(entries.data(), entries.size(), passes);
    std::string out;
    uint32_t pass = 1;
    for (size_t i = 0; i < limit; ++i) {
        const SequenceStep s = plan.Next();
        if (s.kind == SequenceStep::Kind::Done) return out;
        if (s.pass != pass) {
            out += "|";
            pass = s.pass;
        }
        if (!out.empty() && out.back() != '|') out += " ";
        switch (s.kind) {
        case SequenceStep::Kind::Send: out += "S" + std::to_string(s.entry); break;
        case SequenceStep::Kind::Pause: out += "P" + std::to_string(s.ms); break;
        case SequenceStep::Kind::Wait: out += "W" + std::to_string(s.entry); break;
        case SequenceStep::Kind::Done: break;
        }
    }
    return out + "...";
}

PlannedEntry Send(uint32_t pause) { return PlannedEntry{false, pause}; }
PlannedEntry Wait() { return PlannedEntry{true, 0}; }

}  // namespace

TEST(SequencePlan, StepsOfARun) {
    struct Case {
        std::vector<PlannedEntry> entries;
        uint32_t passes;
        std::string steps;
    } cases[] = {
        {{Send(100), Wait(), Send(0)}, 1, "S0 P100 W1 S2"},
        {{Send(100), Wait(), Send(50)}, 2, "S0 P100 W1 S2 P50|S0 P100 W1 S2"},
        {{Send(10)}, 3, "S0 P10|S0 P10|S0"},  // the run's last pause is left out
        {{Send(0), Send(0)}, 1, "S0 S1"},
        {{Wait()}, 2, "W0|W0"},
        {{}, 5, ""},
        {{}, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Steps(c.entries, c.passes), c.steps);
}

TEST(SequencePlan, UntilStoppedKeepsEveryPause) {
    EXPECT_EQ(Steps({Send(20), Wait()}, 0, 9), "S0 P20 W1|S0 P20 W1|S0 P20 W1...");
    SequencePlan plan(nullptr, 0, 0);
    EXPECT_EQ(plan.Next().kind, SequenceStep::Kind::Done);
}

TEST(SequencePlan, DoneStaysDone) {
    const std::vector<PlannedEntry> one{Send(5)};
    SequencePlan plan(one.data(), one.size(), 1);
    EXPECT_EQ(plan.Next().kind, SequenceStep::Kind::Send);
    EXPECT_EQ(plan.Next().kind, SequenceStep::Kind::Done);
    EXPECT_EQ(plan.Next().kind, SequenceStep::Kind::Done);
}
