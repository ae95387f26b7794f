// Adapter table limits and the text of the address line (the list entries
// are platform's numbered entries, tested with it).
#include "linkbench/net/adapters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

TEST(AdapterTable, HoldsEightAndRefusesTheNinth) {
    AdapterTable t;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(t.Add(("nic" + std::to_string(i)).c_str(), "10.0.0.1", kMac, 6));
    EXPECT_FALSE(t.Add("ninth", "10.0.0.9", kMac, 6));
    EXPECT_EQ(t.Count(), 8u);
    EXPECT_EQ(t.At(7)->description, "nic7");
    EXPECT_EQ(t.At(8), nullptr);
    t.Clear();
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.At(0), nullptr);
}

TEST(AdapterTable, CutsTextsToTheirFieldsAndShortMacs) {
    AdapterTable t;
    const std::string longDesc(200, 'd');
    const uint8_t shortMac[2] = {0xAA, 0xBB};
    ASSERT_TRUE(t.Add(longDesc.c_str(), "192.168.100.200xyz", shortMac, 2));
    EXPECT_EQ(t.At(0)->description.size(), 131u);
    EXPECT_EQ(t.At(0)->address, "192.168.100.200");
    EXPECT_EQ(t.At(0)->mac[0], 0xAA);
    EXPECT_EQ(t.At(0)->mac[1], 0xBB);
    EXPECT_EQ(t.At(0)->mac[2], 0);
    ASSERT_TRUE(t.Add(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(t.At(1)->description, "");
}

TEST(AdapterInfoText, UpperCaseHyphenatedMacWithoutTrailingHyphen) {
    EXPECT_EQ(AdapterInfoText("192.168.1.10", kMac), "IP:192.168.1.10 MAC:00-1A-2B-3C-4D-5E");
    const uint8_t ff[6] = {0xff, 0xfe, 0x0a, 0x00, 0x01, 0xab};
    EXPECT_EQ(AdapterInfoText("", ff), "IP: MAC:FF-FE-0A-00-01-AB");
}

TEST(ParseDottedIPv4, AcceptsOnlyFourPartsUpTo255) {
    uint8_t b[4];
    ASSERT_TRUE(ParseDottedIPv4("10.77.0.1", b));
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[1], 77);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 1);
    ASSERT_TRUE(ParseDottedIPv4("255.255.255.255", b));
    EXPECT_EQ(b[3], 255);
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 ", "1.2.3.0004"})
        EXPECT_FALSE(ParseDottedIPv4(bad, b)) << bad;
}

}  // namespace
