// The rules of provision without a network: the pool and its refusals, the
// name pattern and the longest name it gives, and the log: its lines, what
// a log says about earlier runs, and its refusals.
#include <gtest/gtest.h>

#include "modcfgctl/provision_rules.h"
#include "modcfgctl/record_fields.h"
#include "modcfgctl/provisioner.h"
#include "test_codecs.h"

namespace {

using modcfgctl_test::Ascii;
using modcfgctl_test::Ip;

using modcfgctl::AddressPool;
using modcfgctl::ProvisionHistory;
using modcfgctl::ProvisionResult;

modcfg::DeviceConfig Template(const char* gateway = "10.1.0.1", const char* mask = "255.255.255.0") {
    modcfg::DeviceConfig t;
    modcfgctl::StoreAddress(t.data() + 36, Ip(gateway));
    modcfgctl::StoreAddress(t.data() + 40, Ip(mask));
    return t;
}

TEST(ProvisionRules, PoolsAreRangesOfTheTemplatesSubnet) {
    AddressPool p;
    std::string why;
    ASSERT_TRUE(modcfgctl::ParsePool("10.1.0.10-10.1.0.20", &p, &why)) << why;
    EXPECT_EQ(p.Size(), 11u);
    EXPECT_TRUE(p.Contains(Ip("10.1.0.10")) && p.Contains(Ip("10.1.0.20")) && !p.Contains(Ip("10.1.0.21")));
    ASSERT_TRUE(modcfgctl::ParsePool("10.1.0.7-10.1.0.7", &p, &why));
    EXPECT_EQ(p.Size(), 1u);
    for (const char* bad : {"10.1.0.10", "10.1.0.10-", "10.1.0.10-10.1.0", "10.1.0.10-10.1.0.256", "a-b"}) {
        EXPECT_FALSE(modcfgctl::ParsePool(bad, &p, &why)) << bad;
        EXPECT_NE(why.find("is not FIRST-LAST"), std::string::npos) << why;
    }
    EXPECT_FALSE(modcfgctl::ParsePool("10.1.0.20-10.1.0.10", &p, &why));
    EXPECT_NE(why.find("backwards"), std::string::npos) << why;

    const struct {
        const char* pool;
        const char* mask;
        const char* words;  // empty: accepted
    } cases[] = {
        {"10.1.0.10-10.1.0.20", "255.255.255.0", ""},
        {"10.1.0.10-10.1.1.20", "255.255.255.0", "not a range of one subnet"},
        {"10.1.0.10-10.1.1.20", "255.255.252.0", ""},
        {"10.1.0.0-10.1.0.20", "255.255.255.0", "network address 10.1.0.0"},
        {"10.1.0.200-10.1.0.255", "255.255.255.0", "broadcast address 10.1.0.255"},
        {"10.1.0.1-10.1.0.9", "255.255.255.0", "gateway 10.1.0.1"},
        {"10.1.2.2-10.1.2.99", "255.255.255.0", "adapter's own address 10.1.2.50"},
        {"10.1.0.10-10.1.0.20", "255.0.255.0", "not a prefix mask"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(modcfgctl::ParsePool(c.pool, &p, &why)) << c.pool;
        const std::string refused = modcfgctl::PoolCheckError(p, Template("10.1.0.1", c.mask), Ip("10.1.2.50"));
        if (*c.words == 0)
            EXPECT_EQ(refused, "") << c.pool;
        else
            EXPECT_NE(refused.find(c.words), std::string::npos) << c.pool << ": " << refused;
    }
}

TEST(ProvisionRules, NamesFromThePattern) {
    const modcfg::MacAddress mac = {0x02, 0x5A, 0x51, 0x0A, 0x1B, 0xFF};
    const struct {
        const char* pattern;
        std::uint64_t n;
        const char* name;
    } cases[] = {
        {"Line-{n:03}", 7, "Line-007"},
        {"Line-{n:03}", 1234, "Line-1234"},
        {"P{n}", 12, "P12"},
        {"P{n:4}", 12, "P  12"},
        {"M-{mac}", 1, "M-0A1BFF"},
        {"{{n}}-{n}", 5, "{n}-5"},
        {"{mac}{n:02}", 3, "0A1BFF03"},
        {"plain", 9, "plain"},
    };
    Ascii ascii;
    for (const auto& c : cases) {
        modcfgctl::NamePattern p;
        std::string why;
        ASSERT_TRUE(p.Parse(c.pattern, &why)) << c.pattern << ": " << why;
        EXPECT_EQ(p.Format(c.n, mac), c.name) << c.pattern;
    }
    for (const char* bad : {"Line-{n", "Line-{x}", "Line-}", "{n:0}", "{n:21}", "{n:3a}", "a\tb", "{}"}) {
        modcfgctl::NamePattern p;
        std::string why;
        EXPECT_FALSE(p.Parse(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    modcfgctl::NamePattern p;
    std::string why;
    ASSERT_TRUE(p.Parse("Station-{mac}-{n:03}", &why));
    std::size_t bytes = 0;
    ASSERT_TRUE(p.LongestName(ascii, 999, &bytes, &why));
    EXPECT_EQ(bytes, 8u + 6 + 1 + 3);
    ASSERT_TRUE(p.LongestName(ascii, 1000, &bytes, &why));
    EXPECT_EQ(bytes, 8u + 6 + 1 + 4);  // the width grows with the number
    ASSERT_TRUE(p.Parse("产线{n}", &why));
    EXPECT_FALSE(p.LongestName(ascii, 1, &bytes, &why));
    EXPECT_NE(why.find("cannot be written in code page 20127"), std::string::npos) << why;
}

TEST(ProvisionRules, LogLinesAreCsvOfOneLineEach) {
    const modcfgctl::LogLine line{
        "2025-03-04T09:12:45+01:00", {0x02, 0x5A, 0x51, 0, 0, 7},    "10.1.0.10", "Line, \"one\"",
        ProvisionResult::Failed,     "verifying: no answer\nfrom it"};
    EXPECT_EQ(modcfgctl::FormatLogLine(line),
              "2025-03-04T09:12:45+01:00,02:5A:51:00:00:07,10.1.0.10,\"Line, \"\"one\"\"\",failed,"
              "verifying: no answer\\nfrom it\n");
    modcfgctl::LocalTime t;
    t.year = 2025, t.month = 3, t.day = 4, t.hour = 9, t.minute = 2, t.second = 5, t.offsetMinutes = -330;
    EXPECT_EQ(modcfgctl::IsoTime(t), "2025-03-04T09:02:05-05:30");
}

TEST(ProvisionRules, ALogSaysWhatIsDoneUsedAndNumbered) {
    const std::string log = std::string(modcfgctl::kLogHeader) +
                            "t1,02:5A:51:00:00:01,10.1.0.10,Line-001,ok,written and verified\n"
                            "t2,02:5A:51:00:00:02,,,failed,reading the record: no answer\n"
                            "t3,02:5A:51:00:00:03,10.1.0.11,Line-002,failed,verifying: no answer\n"
                            "t4,02:5A:51:00:00:04,10.1.0.50,Old\\\\Name,already,holds the template\n"
                            "t5,02:5A:51:00:00:05,10.1.0.12,\"A\\\\B,3\",failed,writing\n"
                            "t6,02:5A:51:00:00:05,10.1.0.12,\"A\\\\B,3\",ok,written and verified\n"
                            "t7,02:5A:51:00:00:06,10.1.0.13,Line-0";  // cut by a power loss
    ProvisionHistory h;
    std::string why;
    ASSERT_TRUE(modcfgctl::ParseLog(log, &h, &why)) << why;
    EXPECT_TRUE(h.cutLine);
    EXPECT_EQ(h.lines, 6u);
    const auto mac = [](std::uint8_t last) { return modcfg::MacAddress{0x02, 0x5A, 0x51, 0, 0, last}; };
    EXPECT_EQ(h.done, (std::set<modcfg::MacAddress>{mac(1), mac(4), mac(5)}));
    EXPECT_EQ(h.addresses.size(), 4u);
    EXPECT_EQ(h.addresses.at(Ip("10.1.0.50")), mac(4));
    EXPECT_FALSE(h.addresses.count(Ip("10.1.0.13")));  // the cut line says nothing
    ASSERT_EQ(h.assigned.size(), 1u);                  // the module left failed after it got an address
    EXPECT_EQ(h.assigned.at(mac(3)).address, Ip("10.1.0.11"));
    EXPECT_EQ(h.assigned.at(mac(3)).name, "Line-002");
    EXPECT_EQ(modcfgctl::FirstNumber(h), 4u);  // three modules were given names: 1, 3 and 5

    const struct {
        std::string text, words;
    } bad[] = {
        {"t,02:5A:51:00:00:01,10.1.0.10,N,ok\n", "line 1: 5 cells"},
        {"t,02:5A:51:00:00,10.1.0.10,N,ok,d\n", "not a MAC"},
        {"t,02:5A:51:00:00:01,10.1.0,N,ok,d\n", "not a dotted IPv4"},
        {"t,02:5A:51:00:00:01,10.1.0.1,N,done,d\n", "not a result"},
        {"t,02:5A:51:00:00:01,10.1.0.1,N\\q,ok,d\n", "starts no escape"},
        {"t,02:5A:51:00:00:01,10.1.0.1,\"N,ok,d\n", "not closed"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(modcfgctl::ParseLog(b.text, &h, &why)) << b.text;
        EXPECT_NE(why.find(b.words), std::string::npos) << why;
    }
    ASSERT_TRUE(modcfgctl::ParseLog("", &h, &why));
    EXPECT_EQ(modcfgctl::FirstNumber(h), 1u);
}

}  // namespace
