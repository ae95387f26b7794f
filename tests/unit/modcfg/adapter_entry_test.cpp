// Adapter selector entries and the LocalAdapter taken from an adapter.
#include "modcfg/ui/adapter_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool GbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

TEST(AdapterEntry, NumberDotDescription) {
    EXPECT_EQ(AdapterEntryText(1, "Intel(R) Ethernet", GbkLead), "1.Intel(R) Ethernet");
    EXPECT_EQ(AdapterEntryText(12, "", GbkLead), "12.");
    EXPECT_EQ(AdapterEntryText(3, nullptr, GbkLead), "3.");
}

TEST(AdapterEntry, CutTo127BytesWithoutSplittingACharacter) {
    const std::string longAscii(200, 'd');
    EXPECT_EQ(AdapterEntryText(1, longAscii.c_str(), GbkLead), "1." + std::string(125, 'd'));
    // "1." + 124 ASCII = 126 bytes; the next double-byte character would end
    // at byte 128 and is dropped whole.
    const std::string gbk = std::string(124, 'd') + "\xD6\xD0\xCE\xC4";  // two GBK characters
    EXPECT_EQ(AdapterEntryText(1, gbk.c_str(), GbkLead), "1." + std::string(124, 'd'));
    // With 123 ASCII the first double-byte character ends at byte 127 and stays.
    const std::string gbk2 = std::string(123, 'd') + "\xD6\xD0\xCE\xC4";
    EXPECT_EQ(AdapterEntryText(1, gbk2.c_str(), GbkLead), "1." + std::string(123, 'd') + "\xD6\xD0");
    // Exactly 127 bytes are kept whole.
    EXPECT_EQ(AdapterEntryText(1, std::string(125, 'e').c_str(), GbkLead).size(), 127u);
}

TEST(AdapterEntry, LocalAdapterFromAnAdapter) {
    const uint8_t hw[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x77, 0x88};
    struct Case {
        const char* ip;
        size_t hwLength;
        const char* address;
        uint8_t mac[6];
    } cases[] = {
        {"192.168.1.10", 6, "192.168.1.10", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"255.255.255.255", 6, "255.255.255.255", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"0.0.0.0", 8, "0.0.0.0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},    // longer address cut to 6
        {"10.0.0.1", 4, "10.0.0.1", {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x00}},  // shorter one padded
        {"", 0, "", {0, 0, 0, 0, 0, 0}},
        {"1234567890123456789", 6, "123456789012345", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
    };
    for (const Case& c : cases) {
        const LocalAdapter a = MakeLocalAdapter(c.ip, hw, c.hwLength);
        EXPECT_STREQ(a.address, c.address);
        EXPECT_EQ(a.address[15], '\0');
        EXPECT_EQ(std::memcmp(a.mac.data(), c.mac, 6), 0) << c.ip;
    }
    const LocalAdapter none = MakeLocalAdapter(nullptr, nullptr, 6);
    EXPECT_STREQ(none.address, "");
}

}  // namespace
