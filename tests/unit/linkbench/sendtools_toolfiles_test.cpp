// The files of the send tools: the exact form that saving writes, what
// loading accepts of a hand-edited file (byte order mark, CR LF, comments),
// every kind of refused line with its number, and lists that load back
// equal.
#include "linkbench/sendtools/toolfiles.h"

#include <gtest/gtest.h>

#include "piece_control.h"

#include <string>
#include <vector>

using namespace sendtools;
using panes_test::Bytes;

namespace {

std::vector<CommandEntry> SomeEntries() {
    std::vector<CommandEntry> list(3);
    list[0].name = "Modbus read";
    list[0].data = Payload{true, Bytes({1, 3, 0, 0, 0, 1})};
    list[0].checksum = Checksum::Modbus;
    list[0].pauseMs = 250;
    list[1].name = "AT\t\"quoted\" \\ 名";
    list[1].data = Payload{false, "AT+GMR\r\n\tx\\y"};
    list[1].newLine = true;
    list[1].checksum = Checksum::Crc32;
    list[2].kind = EntryKind::Wait;
    list[2].name = "ok";
    list[2].data = Payload{false, "OK"};
    list[2].timeoutMs = 60000;
    return list;
}

std::vector<ReplyRule> SomeRules() {
    std::vector<ReplyRule> rules(2);
    rules[0].pattern = Payload{false, "PING\r"};
    rules[0].reply = Payload{true, Bytes({0xAB, 0x00, 0x0F})};
    rules[0].checksum = Checksum::Xor8;
    rules[0].delayMs = 5;
    rules[1].on = false;
    rules[1].pane = PaneChoice::Network;
    rules[1].once = true;
    rules[1].pattern = Payload{true, Bytes({0x7E})};
    rules[1].reply = Payload{false, ""};
    rules[1].checksum = Checksum::Sum8;
    rules[1].delayMs = 60000;
    return rules;
}

}  // namespace

TEST(CommandFile, SavesExactlyItsForm) {
    EXPECT_EQ(SaveCommandFile(SomeEntries()),
              "linkbench-commands 1\n"
              "send\tModbus read\thex\t01 03 00 00 00 01\tnewline=0\tchecksum=modbus\tpause=250\n"
              "send\tAT\\t\"quoted\" \\\\ 名\ttext\tAT+GMR\\r\\n\\tx\\\\y\tnewline=1\tchecksum=crc32\tpause=0\n"
              "wait\tok\ttext\tOK\ttimeout=60000\n");
    EXPECT_EQ(SaveCommandFile({}), "linkbench-commands 1\n");
}

TEST(RuleFile, SavesExactlyItsForm) {
    EXPECT_EQ(SaveRuleFile(SomeRules()),
              "linkbench-rules 1\n"
              "rule\ton\tserial\tevery\ttext\tPING\\r\thex\tAB 00 0F\tchecksum=xor8\tdelay=5\n"
              "rule\toff\tnetwork\tonce\thex\t7E\ttext\t\tchecksum=sum8\tdelay=60000\n");
}

TEST(ToolFiles, SavedListsLoadBackEqual) {
    std::vector<CommandEntry> entries;
    LoadError error;
    ASSERT_TRUE(LoadCommandFile(SaveCommandFile(SomeEntries()), &entries, &error)) << error.line;
    EXPECT_EQ(entries, SomeEntries());
    std::vector<ReplyRule> rules;
    ASSERT_TRUE(LoadRuleFile(SaveRuleFile(SomeRules()), &rules, &error)) << error.line;
    EXPECT_EQ(rules, SomeRules());
}

TEST(ToolFiles, HandEditedFilesLoad) {
    const std::string file =
        "\xEF\xBB\xBFlinkbench-commands 1\r\n"
        "# a comment\r\n"
        "\r\n"
        "send\tlower\thex\t  a 0b  \tnewline=1\tchecksum=none\tpause=007\r\n"
        "#send\tnot\tan\tentry\n"
        "wait\tw\thex\t0D 0A\ttimeout=1";  // no line end at the end
    std::vector<CommandEntry> entries;
    LoadError error;
    ASSERT_TRUE(LoadCommandFile(file, &entries, &error)) << error.line;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].data.value, Bytes({0x0A, 0x0B}));
    EXPECT_TRUE(entries[0].newLine);
    EXPECT_EQ(entries[0].pauseMs, 7u);
    EXPECT_EQ(entries[1].kind, EntryKind::Wait);
    EXPECT_EQ(entries[1].data.value, "\r\n");
    EXPECT_EQ(entries[1].timeoutMs, 1u);
}

TEST(ToolFiles, RefusedLinesAreNamedAndTheListKept) {
    const std::string h = "linkbench-commands 1\n";
    const std::string ok = "send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=0\n";
    struct Case {
        std::string file;
        size_t line;
        LineFault fault;
    } cases[] = {
        {"", 1, LineFault::Header},
        {"linkbench-commands 2\n", 1, LineFault::Header},
        {"linkbench-rules 1\n", 1, LineFault::Header},
        {"# comment first\n" + h, 1, LineFault::Header},
        {" linkbench-commands 1\n", 1, LineFault::Header},
        {h + ok + "sent\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=0\n", 3, LineFault::Kind},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\n", 2, LineFault::FieldCount},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=0\t\n", 2, LineFault::FieldCount},
        {h + "wait\tx\ttext\tA\ttimeout=5\textra=1\n", 2, LineFault::FieldCount},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\tspeed=0\n", 2, LineFault::Key},
        {h + "send\tx\ttext\tA\tchecksum=none\tnewline=0\tpause=0\n", 2, LineFault::Key},
        {h + "send\tx\ttext\tA\tnewline=2\tchecksum=none\tpause=0\n", 2, LineFault::Value},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=crc16\tpause=0\n", 2, LineFault::Value},
        {h + "send\tx\tbinary\tA\tnewline=0\tchecksum=none\tpause=0\n", 2, LineFault::Value},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=1e3\n", 2, LineFault::Value},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=\n", 2, LineFault::Value},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=60001\n", 2, LineFault::Range},
        {h + "send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=99999999999999\n", 2, LineFault::Range},
        {h + "wait\tx\ttext\tA\ttimeout=0\n", 2, LineFault::Range},
        {h + "send\tx\thex\t123\tnewline=0\tchecksum=none\tpause=0\n", 2, LineFault::Hex},
        {h + "send\tx\ttext\ta\\qb\tnewline=0\tchecksum=none\tpause=0\n", 2, LineFault::Escape},
        {h + "send\t\ttext\tA\tnewline=0\tchecksum=none\tpause=0\n", 2, LineFault::EmptyName},
        {h + "wait\tx\ttext\t\ttimeout=5\n", 2, LineFault::EmptyPattern},
        {h + "wait\tx\thex\t \ttimeout=5\n", 2, LineFault::EmptyPattern},
        {h + ok + ok + "send\tx\xC3\ttext\tA\tnewline=0\tchecksum=none\tpause=0\n", 4, LineFault::Utf8},
        {h + "send\tx\ttext\tA\rB\tnewline=0\tchecksum=none\tpause=0\n", 2, LineFault::Value},
        {h + " \n", 2, LineFault::Kind},  // only an empty line says nothing
    };
    for (const Case& c : cases) {
        std::vector<CommandEntry> entries = SomeEntries();
        LoadError error;
        EXPECT_FALSE(LoadCommandFile(c.file, &entries, &error)) << c.file;
        EXPECT_EQ(error.line, c.line) << c.file;
        EXPECT_EQ(static_cast<int>(error.fault), static_cast<int>(c.fault)) << c.file;
        EXPECT_EQ(entries, SomeEntries()) << c.file;
    }
}

TEST(ToolFiles, RefusedRuleLines) {
    const std::string h = "linkbench-rules 1\n";
    const std::string good = "rule\ton\tserial\tevery\ttext\tA\ttext\tB\tchecksum=none\tdelay=0\n";
    struct Case {
        std::string line;
        LineFault fault;
    } cases[] = {
        {"rule\tyes\tserial\tevery\ttext\tA\ttext\tB\tchecksum=none\tdelay=0\n", LineFault::Value},
        {"rule\ton\tusb\tevery\ttext\tA\ttext\tB\tchecksum=none\tdelay=0\n", LineFault::Value},
        {"rule\ton\tserial\ttwice\ttext\tA\ttext\tB\tchecksum=none\tdelay=0\n", LineFault::Value},
        {"rule\ton\tserial\tevery\ttext\t\ttext\tB\tchecksum=none\tdelay=0\n", LineFault::EmptyPattern},
        {"rule\ton\tserial\tevery\ttext\tA\thex\tXY\tchecksum=none\tdelay=0\n", LineFault::Hex},
        {"rule\ton\tserial\tevery\ttext\tA\ttext\tB\tchecksum=none\tdelay=60001\n", LineFault::Range},
        {"rule\ton\tserial\tevery\ttext\tA\ttext\tB\tchecksum=none\tpause=0\n", LineFault::Key},
        {"rule\ton\tserial\tevery\ttext\tA\ttext\tB\tchecksum=none\n", LineFault::FieldCount},
        {"send\tx\ttext\tA\tnewline=0\tchecksum=none\tpause=0\n", LineFault::Kind},
    };
    for (const Case& c : cases) {
        std::vector<ReplyRule> rules = SomeRules();
        LoadError error;
        EXPECT_FALSE(LoadRuleFile(h + good + c.line, &rules, &error)) << c.line;
        EXPECT_EQ(error.line, 3u) << c.line;
        EXPECT_EQ(static_cast<int>(error.fault), static_cast<int>(c.fault)) << c.line;
        EXPECT_EQ(rules, SomeRules());
    }
    std::vector<CommandEntry> entries;
    LoadError error;
    EXPECT_FALSE(LoadCommandFile(SaveRuleFile(SomeRules()), &entries, &error));
    EXPECT_EQ(error.line, 1u);
    EXPECT_EQ(error.fault, LineFault::Header);
}
