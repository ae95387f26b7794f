// The 204-byte configuration record: field places, byte order, bounded text
// and the small parsing rules of the panel.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "modcfg/record/device_config.h"

namespace {

using namespace modcfg;

// A record whose every byte differs from its neighbours, so that a write to
// a wrong offset shows.
DeviceConfig PatternRecord() {
    // A new record is zero throughout, so the loop below has to fill all 204 bytes.
    DeviceConfig r;
    // XOR with a constant gives a different value for each index up to 255, so byte 5 holds 0xA5
    // and byte 26 holds 0xBA. Byte 160 (0xA0) is the single zero, and it lies outside the text
    // fields.
    for (std::size_t i = 0; i < DeviceConfig::kSize; ++i) r.Bytes()[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    return r;
}

// Reports the offsets whose values differ, not those written: a setter that stores the value
// already there goes unnoticed. Test values must therefore differ from the pattern at each offset
// they cover.
std::set<std::size_t> ChangedOffsets(const DeviceConfig& before, const DeviceConfig& after) {
    std::set<std::size_t> changed;
    for (std::size_t i = 0; i < DeviceConfig::kSize; ++i)
        if (before.Bytes()[i] != after.Bytes()[i]) changed.insert(i);
    return changed;
}

// Takes a start and a length, not an end: Range(5, 21) is the offsets 5 to 25.
std::set<std::size_t> Range(std::size_t first, std::size_t count) {
    std::set<std::size_t> s;
    for (std::size_t i = 0; i < count; ++i) s.insert(first + i);
    return s;
}

TEST(DeviceConfig, RecordStartsZeroAndIs204Bytes) {
    DeviceConfig r;
    EXPECT_EQ(r.Bytes().size(), 204u);
    for (auto b : r.Bytes()) EXPECT_EQ(b, 0);
}

// 115200 is 0x0001C200, so the low byte 0x00 comes first and 0xC2 second; 1000 is 0x03E8. Port
// blocks start at 74 and 139, which puts the baud rate (+12) at 86 and 151 and the local port (+4)
// at 78 and 143.
TEST(DeviceConfig, MultiByteFieldsAreLittleEndianAtTheirOffsets) {
    DeviceConfig r;
    r.Port(0).SetBaudRate(115200);
    r.Port(1).SetBaudRate(115200);
    r.Port(0).SetLocalPort(1000);
    r.Port(1).SetLocalPort(1000);
    const auto& b = r.Bytes();
    EXPECT_EQ(std::vector<int>(b.begin() + 86, b.begin() + 90), (std::vector<int>{0x00, 0xC2, 0x01, 0x00}));
    EXPECT_EQ(std::vector<int>(b.begin() + 151, b.begin() + 155), (std::vector<int>{0x00, 0xC2, 0x01, 0x00}));
    EXPECT_EQ(b[78], 0xE8);
    EXPECT_EQ(b[79], 0x03);
    EXPECT_EQ(b[143], 0xE8);
    EXPECT_EQ(b[144], 0x03);
    EXPECT_EQ(r.Port(0).baudRate(), 115200u);
    EXPECT_EQ(r.Port(1).localPort(), 1000u);
}

// Unlike the numbers, an address is stored in reading order: 192 goes to byte 32 and 10 to byte
// 35. Treating it as a little-endian integer would turn it round. The second port's destination
// starts at 139 + 6 = 145.
TEST(DeviceConfig, AddressesAreFirstOctetFirst) {
    DeviceConfig r;
    r.SetIpAddress({192, 168, 1, 10});
    r.SetGateway({192, 168, 1, 1});
    r.SetSubnetMask({255, 255, 255, 0});
    r.Port(1).SetDestIp({10, 0, 0, 7});
    const auto& b = r.Bytes();
    EXPECT_EQ(b[32], 0xC0);
    EXPECT_EQ(b[35], 0x0A);
    EXPECT_EQ(b[36], 192);
    EXPECT_EQ(b[39], 1);
    EXPECT_EQ(b[40], 255);
    EXPECT_EQ(b[43], 0);
    EXPECT_EQ(b[145], 10);
    EXPECT_EQ(b[148], 7);
    EXPECT_EQ(r.ipAddress(), (Ipv4Bytes{192, 168, 1, 10}));
}

// Every setter writes exactly its own bytes and nothing else.
TEST(DeviceConfig, EachSetterTouchesOnlyItsField) {
    // The offsets are absolute places in the record, also for port fields.
    struct Case {
        const char* name;
        std::function<void(DeviceConfig&)> write;
        std::set<std::size_t> offsets;
    };
    // The first argument is the port index, not an offset. port(1, 4, 2) starts at 74 + 65 + 4 =
    // 143 and covers 143 and 144.
    auto port = [](std::size_t base, std::size_t at, std::size_t n) { return Range(74 + 65 * base + at, n); };
    // Multi-byte values have no repeated byte, and over-long texts fill their field: 40 letters
    // for the domain name become 33 plus a terminator, 34 changed bytes. A new case needs values
    // that differ from the pattern, or its offsets will seem untouched.
    const std::vector<Case> cases = {
        {"deviceName", [](DeviceConfig& r) { r.SetDeviceName(std::string(20, 'x')); }, Range(5, 21)},
        {"mac",
         [](DeviceConfig& r) {
             r.SetMac({1, 2, 3, 4, 5, 6});
         },
         Range(26, 6)},
        {"ip",
         [](DeviceConfig& r) {
             r.SetIpAddress({1, 2, 3, 4});
         },
         Range(32, 4)},
        {"gateway",
         [](DeviceConfig& r) {
             r.SetGateway({1, 2, 3, 4});
         },
         Range(36, 4)},
        {"mask",
         [](DeviceConfig& r) {
             r.SetSubnetMask({1, 2, 3, 4});
         },
         Range(40, 4)},
        {"dhcp", [](DeviceConfig& r) { r.SetDhcpEnabled(true); }, Range(44, 1)},
        {"passwordEnabled", [](DeviceConfig& r) { r.SetPasswordEnabled(true); }, Range(55, 1)},
        {"serialNegotiation", [](DeviceConfig& r) { r.SetSerialNegotiation(false); }, Range(65, 1)},
        {"p0 portNumber", [](DeviceConfig& r) { r.Port(0).SetPortNumber(0x55); }, port(0, 0, 1)},
        {"p1 netMode", [](DeviceConfig& r) { r.Port(1).SetNetMode(0x55); }, port(1, 2, 1)},
        {"p0 random", [](DeviceConfig& r) { r.Port(0).SetRandomLocalPort(true); }, port(0, 3, 1)},
        {"p1 localPort", [](DeviceConfig& r) { r.Port(1).SetLocalPort(0x1234); }, port(1, 4, 2)},
        {"p0 destIp",
         [](DeviceConfig& r) {
             r.Port(0).SetDestIp({1, 2, 3, 4});
         },
         port(0, 6, 4)},
        {"p1 destPort", [](DeviceConfig& r) { r.Port(1).SetDestPort(0x1234); }, port(1, 10, 2)},
        {"p0 baud", [](DeviceConfig& r) { r.Port(0).SetBaudRate(0x12345678); }, port(0, 12, 4)},
        {"p1 dataBits", [](DeviceConfig& r) { r.Port(1).SetDataBits(0x55); }, port(1, 16, 1)},
        {"p0 stopBits", [](DeviceConfig& r) { r.Port(0).SetStopBits(0x55); }, port(0, 17, 1)},
        {"p1 parity", [](DeviceConfig& r) { r.Port(1).SetParity(0x55); }, port(1, 18, 1)},
        {"p0 closeOnLinkLoss", [](DeviceConfig& r) { r.Port(0).SetCloseOnLinkLoss(true); }, port(0, 19, 1)},
        {"p1 packLength", [](DeviceConfig& r) { r.Port(1).SetPackLength(0x12345678); }, port(1, 20, 4)},
        {"p0 packTimeout", [](DeviceConfig& r) { r.Port(0).SetPackTimeout(0x12345678); }, port(0, 24, 4)},
        {"p1 retry", [](DeviceConfig& r) { r.Port(1).SetRetryCount(0x55); }, port(1, 28, 1)},
        {"p0 clearOnConnect", [](DeviceConfig& r) { r.Port(0).SetClearOnConnect(false); }, port(0, 29, 1)},
        {"p1 useDomain", [](DeviceConfig& r) { r.Port(1).SetUseDomain(false); }, port(1, 30, 1)},
        {"p1 domainName", [](DeviceConfig& r) { r.Port(1).SetDomainName(std::string(40, 'q')); }, port(1, 31, 34)},
    };
    for (const auto& c : cases) {
        // Each case starts from a new pattern, so an earlier write cannot hide or add a change.
        DeviceConfig before = PatternRecord();
        DeviceConfig after = before;
        c.write(after);
        // Comparing whole sets catches both a byte left unwritten and a write into a neighbouring
        // field.
        EXPECT_EQ(ChangedOffsets(before, after), c.offsets) << c.name;
    }
}

// Reading is checked against raw bytes, so a getter and setter sharing one wrong offset cannot
// pass together. Retry count is at +28, thus 139 + 28 = 167 for the second port.
TEST(DeviceConfig, PortZeroIsTheFirstBlockAndPortOneTheSecond) {
    DeviceConfig r = PatternRecord();
    EXPECT_EQ(r.Port(0).portNumber(), r.Bytes()[74]);
    EXPECT_EQ(r.Port(0).portEnabled(), r.Bytes()[75]);
    EXPECT_EQ(r.Port(1).portNumber(), r.Bytes()[139]);
    EXPECT_EQ(r.Port(1).retryCount(), r.Bytes()[167]);
    // The second port's switch sits in the first port's block, at 74 + 1, and not at its own 139 +
    // 1.
    r.Bytes()[75] = 0;
    EXPECT_FALSE(r.secondPortEnabled());
    r.Bytes()[140] = 1;  // byte 140 does not decide the display
    EXPECT_FALSE(r.secondPortEnabled());
    // Any test for the exact value 1 would fail here: 2 counts as enabled too.
    r.Bytes()[75] = 2;
    EXPECT_TRUE(r.secondPortEnabled());
}

TEST(DeviceConfig, TextStopsAtZeroByteOrFieldEnd) {
    DeviceConfig r = PatternRecord();
    auto& b = r.Bytes();
    // No zero byte anywhere in the name field: the whole 21 bytes, never byte 26.
    for (std::size_t i = 5; i < 26; ++i) b[i] = 'n';
    // Byte 26 is the first MAC byte; a reader running past the name would bring back this X.
    b[26] = 'X';
    EXPECT_EQ(r.deviceName(), std::string(21, 'n'));
    // Credentials without a zero byte: 8 bytes each.
    for (std::size_t i = 47; i < 64; ++i) b[i] = 'u';
    // The 17 filled bytes include the password flag at 55. With no zero to stop at, only the
    // 8-byte limit keeps either text from running on.
    EXPECT_EQ(r.userName(), std::string(8, 'u'));
    EXPECT_EQ(r.password(), std::string(8, 'u'));
    // The last field of the record, without a zero byte.
    for (std::size_t i = 170; i < 204; ++i) b[i] = 'd';
    // This field starts at 139 + 31 = 170 and ends with the record at 203, so reading one byte
    // more would leave the array.
    EXPECT_EQ(r.Port(1).domainName(), std::string(34, 'd'));
    // Byte 105 is the start of the first port's domain name (74 + 31). The pattern bytes after the
    // zero must not appear in the text.
    b[105] = 'w';
    b[106] = 0;
    EXPECT_EQ(r.Port(0).domainName(), "w");
}

TEST(DeviceConfig, NameWritesKeepBytesAfterTheTerminator) {
    DeviceConfig r = PatternRecord();
    const DeviceConfig before = r;
    r.SetDeviceName("abc");
    const auto& b = r.Bytes();
    EXPECT_EQ(b[5], 0x61);
    EXPECT_EQ(b[7], 0x63);
    EXPECT_EQ(b[8], 0x00);
    // Three letters and the terminator change bytes 5 to 8; the rest of the field keeps its old
    // content. Two records with equal names can therefore still differ byte for byte.
    EXPECT_EQ(ChangedOffsets(before, r), Range(5, 4));

    r.SetDeviceName(std::string(20, 'z'));
    EXPECT_EQ(r.Bytes()[24], 'z');
    EXPECT_EQ(r.Bytes()[25], 0);
    r.SetDeviceName(std::string(25, 'y'));  // cut to the field's 20 bytes
    EXPECT_EQ(r.deviceName(), std::string(20, 'y'));
    // Uncut, 25 letters and a terminator would reach from byte 5 to byte 30 and overwrite the MAC
    // address.
    EXPECT_EQ(r.Bytes()[26], before.Bytes()[26]);
}

// The field has 34 bytes, 105 to 138: 33 for text and the last for the terminator. Byte 139
// already belongs to the second port.
TEST(DeviceConfig, DomainNameIsCutTo33BytesInsideItsBlock) {
    DeviceConfig r = PatternRecord();
    const DeviceConfig before = r;
    r.Port(0).SetDomainName(std::string(50, 'h'));
    EXPECT_EQ(r.Port(0).domainName(), std::string(33, 'h'));
    EXPECT_EQ(r.Bytes()[138], 0);
    EXPECT_EQ(r.Bytes()[139], before.Bytes()[139]);
    r.Port(0).SetDomainName("a.b");
    EXPECT_EQ(r.Port(0).domainName(), "a.b");
    EXPECT_EQ(r.Bytes()[137], 'h');  // bytes after the new terminator stay
}

// In contrast to the name setters, the unused tail is cleared here, so a shorter credential leaves
// nothing of a longer one. The eighth byte stays zero even when the text is cut.
TEST(DeviceConfig, CredentialBufferTakesSevenBytesAndZeroFill) {
    const struct {
        std::string text;
        std::array<std::uint8_t, 8> expected;
    } cases[] = {
        {"abcdefghij", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}},
        {"abcdefg", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}},
        {"ab", {'a', 'b', 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(CredentialBuffer(c.text), c.expected) << c.text;
}

// GBK-like lead bytes: 0x81 to 0xFE.
bool GbkLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// The limit counts bytes, not characters. After six letters a double-byte character would end at
// byte 8, past the limit of 7, so the result is one byte shorter than allowed; four such
// characters shrink to three, or 6 bytes.
TEST(DeviceConfig, CutKeepsDoubleByteCharactersWhole) {
    const std::string zhong = "\xD6\xD0";  // one double-byte character
    const struct {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"abcdefghij", 7, "abcdefg"},
        {"abcdef" + zhong, 7, "abcdef"},        // straddles: dropped whole
        {"abcde" + zhong, 7, "abcde" + zhong},  // fits exactly
        {zhong + zhong + zhong + zhong, 7, zhong + zhong + zhong},
        {"abc", 7, "abc"},
        {"ab\xD6", 7, "ab\xD6"},  // a lone trailing lead byte counts as one
        {"", 7, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutToWholeCharacters(c.text, c.max, GbkLead), c.expected) << c.text;
    // Without a lead-byte test the cut is purely by bytes and leaves the first half of the
    // character.
    EXPECT_EQ(CutToWholeCharacters("abcdef" + zhong, 7, nullptr), "abcdef\xD6");
}

// One non-hex character among the first four makes the whole result zero, so "12G45" does not
// yield 0x12. Otherwise the low byte of the value remains: 0x1FF gives 0xFF, and "12345" is read
// as 0x1234 and gives 0x34.
TEST(DeviceConfig, MacBoxTextParsesAsHexOrGivesZero) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0A", 0x0A},  {"a", 0x0A},   {"G1", 0x00},    {"", 0x00},      {"1FF", 0xFF},
        {"ff", 0xFF},  {"9c", 0x9C},  {"1234", 0x34},  {"12345", 0x34},  // only the first four characters count
        {"1 2", 0x00}, {"0x1", 0x00}, {"12G45", 0x00},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseMacBox(c.text), c.value) << c.text;
    // Text for the box has two upper-case digits, with a leading zero where needed.
    EXPECT_EQ(MacBoxText(0x0A), "0A");
    EXPECT_EQ(MacBoxText(0xff), "FF");
    EXPECT_EQ(MacBoxText(0), "00");
}

TEST(DeviceConfig, AddressCheckLooksAtFirstOctetsOnly) {
    const struct {
        Ipv4Bytes ip, mask, gateway;
        bool valid;
    } cases[] = {
        {{10, 0, 0, 0}, {255, 0, 0, 0}, {10, 0, 0, 1}, true},
        {{0, 0, 0, 0}, {255, 255, 255, 0}, {192, 168, 1, 1}, false},
        {{0, 1, 2, 3}, {255, 255, 255, 0}, {192, 168, 1, 1}, false},
        {{192, 168, 1, 9}, {0, 255, 255, 0}, {192, 168, 1, 1}, false},
        {{192, 168, 1, 9}, {255, 255, 255, 0}, {0, 168, 1, 1}, false},
        {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        DeviceConfig r;
        r.SetIpAddress(c.ip);
        r.SetSubnetMask(c.mask);
        r.SetGateway(c.gateway);
        EXPECT_EQ(AddressesValid(r), c.valid);
    }
}

// A parity byte of 0 means Odd and not None, which is 4. The port setters accept bytes such as
// 0x55, so callers have to expect an empty result from these conversions.
TEST(DeviceConfig, EnumerationsMapOnlyTheirValues) {
    EXPECT_EQ(NetModeFromByte(0), NetMode::TcpServer);
    EXPECT_EQ(NetModeFromByte(3), NetMode::UdpClient);
    EXPECT_FALSE(NetModeFromByte(4).has_value());
    EXPECT_FALSE(NetModeFromByte(0xFF).has_value());
    EXPECT_EQ(ParityFromByte(4), Parity::None);
    EXPECT_EQ(ParityFromByte(0), Parity::Odd);
    EXPECT_FALSE(ParityFromByte(5).has_value());
}

}  // namespace
