// The checks of the send tools' dialogs: each bad field is named (the first
// in the dialog's order), and good input makes the entry or rule.
#include "linkbench/sendtools/commands.h"

#include <gtest/gtest.h>

using namespace sendtools;

namespace {

EntryInput GoodSend() {
    EntryInput in;
    in.name = "read";
    in.data = "01 03 00 00 00 01";
    in.hex = true;
    in.checksum = 1;
    in.pause = "100";
    in.timeout = "not read for a send";
    return in;
}

EntryInput GoodWait() {
    EntryInput in;
    in.name = "answer";
    in.kind = EntryKind::Wait;
    in.data = "OK";
    in.pause = "not read for a wait";
    in.timeout = "1000";
    return in;
}

RuleInput GoodRule() {
    RuleInput in;
    in.pane = 1;
    in.pattern = "PING";
    in.reply = "50 4F 4E 47";
    in.replyHex = true;
    in.checksum = 4;
    in.delay = "0";
    in.once = true;
    return in;
}

}  // namespace

TEST(CheckEntry, GoodSendAndWait) {
    CommandEntry e;
    ASSERT_FALSE(CheckEntry(GoodSend(), &e));
    EXPECT_EQ(e.kind, EntryKind::Send);
    EXPECT_EQ(e.data.value, std::string("\x01\x03\x00\x00\x00\x01", 6));
    EXPECT_TRUE(e.data.hex);
    EXPECT_EQ(e.checksum, Checksum::Modbus);
    EXPECT_EQ(e.pauseMs, 100u);
    ASSERT_FALSE(CheckEntry(GoodWait(), &e));
    EXPECT_EQ(e.kind, EntryKind::Wait);
    EXPECT_EQ(e.data.value, "OK");
    EXPECT_EQ(e.timeoutMs, 1000u);
    // A send without data is allowed: it sends nothing, and its pause still holds.
    EntryInput pauseOnly = GoodSend();
    pauseOnly.data = "";
    EXPECT_FALSE(CheckEntry(pauseOnly, &e));
}

TEST(CheckEntry, EachBadFieldIsNamed) {
    struct Case {
        const char* what;
        EntryInput in;
        Fault fault;
        Field field;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, EntryInput in, Fault f, Field d) { cases.push_back({what, in, f, d}); };
    EntryInput in = GoodSend();
    in.name = "";
    add("empty name", in, Fault::Empty, Field::Name);
    in = GoodSend();
    in.data = "01 033";
    add("three digits", in, Fault::BadHex, Field::Data);
    in.data = "0G";
    add("no hex digit", in, Fault::BadHex, Field::Data);
    in = GoodSend();
    in.pause = "60001";
    add("pause above", in, Fault::OutOfRange, Field::Pause);
    in.pause = "";
    add("pause empty", in, Fault::OutOfRange, Field::Pause);
    in.pause = "-1";
    add("pause negative", in, Fault::OutOfRange, Field::Pause);
    in = GoodWait();
    in.data = "";
    add("wait without pattern", in, Fault::Empty, Field::Data);
    in.hex = true;
    in.data = "  ";
    add("wait with hex of no bytes", in, Fault::Empty, Field::Data);
    in = GoodWait();
    in.timeout = "0";
    add("timeout 0", in, Fault::OutOfRange, Field::Timeout);
    in.timeout = "60001";
    add("timeout above", in, Fault::OutOfRange, Field::Timeout);
    // The first bad field in the dialog's order is the one named.
    in = GoodSend();
    in.name = "";
    in.pause = "x";
    add("name before pause", in, Fault::Empty, Field::Name);
    for (const Case& c : cases) {
        CommandEntry e;
        e.name = "untouched";
        const FieldFault f = CheckEntry(c.in, &e);
        EXPECT_EQ(f.fault, c.fault) << c.what;
        EXPECT_EQ(f.field, c.field) << c.what;
        EXPECT_EQ(e.name, "untouched") << c.what;
    }
}

TEST(CheckEntry, LimitsAreInclusive) {
    CommandEntry e;
    EntryInput in = GoodSend();
    for (const char* pause : {"0", "60000", " 5 "}) {
        in.pause = pause;
        EXPECT_FALSE(CheckEntry(in, &e)) << pause;
    }
    in = GoodWait();
    for (const char* timeout : {"1", "60000"}) {
        in.timeout = timeout;
        EXPECT_FALSE(CheckEntry(in, &e)) << timeout;
    }
}

TEST(CheckRule, GoodRuleAndEachBadField) {
    ReplyRule r;
    ASSERT_FALSE(CheckRule(GoodRule(), &r));
    EXPECT_EQ(r.pane, PaneChoice::Network);
    EXPECT_EQ(r.pattern.value, "PING");
    EXPECT_EQ(r.reply.value, "PONG");
    EXPECT_EQ(r.checksum, Checksum::Sum8);
    EXPECT_TRUE(r.once);
    struct Case {
        const char* what;
        RuleInput in;
        Field field;
        Fault fault;
    };
    std::vector<Case> cases;
    RuleInput in = GoodRule();
    in.pattern = "";
    cases.push_back({"empty pattern", in, Field::Pattern, Fault::Empty});
    in.patternHex = true;
    in.pattern = "GG";
    cases.push_back({"bad pattern hex", in, Field::Pattern, Fault::BadHex});
    in = GoodRule();
    in.reply = "1 2 345";
    cases.push_back({"bad reply hex", in, Field::Reply, Fault::BadHex});
    in = GoodRule();
    in.delay = "60001";
    cases.push_back({"delay above", in, Field::Delay, Fault::OutOfRange});
    for (const Case& c : cases) {
        const FieldFault f = CheckRule(c.in, &r);
        EXPECT_EQ(f.field, c.field) << c.what;
        EXPECT_EQ(f.fault, c.fault) << c.what;
    }
    // An empty reply is allowed: the rule then sends nothing.
    in = GoodRule();
    in.reply = "";
    EXPECT_FALSE(CheckRule(in, &r));
}

TEST(CheckRepeat, ZeroToNineThousandNineHundredNinetyNine) {
    uint32_t repeat = 7;
    EXPECT_FALSE(CheckRepeat("0", &repeat));
    EXPECT_EQ(repeat, 0u);
    EXPECT_FALSE(CheckRepeat("9999", &repeat));
    EXPECT_EQ(repeat, 9999u);
    for (const char* bad : {"10000", "", "1.5", "-1", "abc"}) {
        const FieldFault f = CheckRepeat(bad, &repeat);
        EXPECT_EQ(f.field, Field::Repeat) << bad;
        EXPECT_EQ(f.fault, Fault::OutOfRange) << bad;
    }
    EXPECT_EQ(repeat, 9999u);
}
