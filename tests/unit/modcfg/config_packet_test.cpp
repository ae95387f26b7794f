// Configuration datagram: request bytes, reading replies, search reply layout,
// MAC text parsing.
#include "modcfg/wire/config_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace modcfg {
namespace {

// Copies the whole datagram, so that a comparison also covers the bytes that must be zero.
std::vector<std::uint8_t> BytesOf(const ConfigPacket& p) { return {p.Bytes(), p.Bytes() + p.Size()}; }

// The 15 flag characters plus a zero make 16 bytes, which puts the next byte pushed by the tests
// at offset 16, the command code.
std::vector<std::uint8_t> FlagBytes() {
    std::vector<std::uint8_t> v(kConfigFlag, kConfigFlag + 15);
    v.push_back(0);
    return v;
}

TEST(ConfigPacketRequest, SearchIsFlagZeroCodeFourAndZeros) {
    std::vector<std::uint8_t> expected = FlagBytes();
    expected.push_back(4);
    // Fills offsets 17 to 284 with zeros, so a MAC, length or data byte left in a search request
    // would fail the comparison.
    expected.resize(285, 0);
    EXPECT_EQ(BytesOf(BuildSearchRequest()), expected);
    EXPECT_EQ(expected.size(), 16u + 1u + 268u);
}

TEST(ConfigPacketRequest, ModuleRequestsCarryOnlyFlagCodeAndModuleMac) {
    const MacAddress module{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // Both commands share one layout and differ only in byte 16, so the expected bytes are built
    // from the command's own value.
    for (ConfigCommand cmd : {ConfigCommand::GetConfig, ConfigCommand::FactoryReset}) {
        SCOPED_TRACE(static_cast<int>(cmd));
        const ConfigPacket p = BuildModuleRequest(cmd, module);
        std::vector<std::uint8_t> expected = FlagBytes();
        expected.push_back(static_cast<std::uint8_t>(cmd));
        expected.insert(expected.end(), module.begin(), module.end());
        expected.resize(285, 0);  // bytes 23..29 and the whole data area zero
        EXPECT_EQ(BytesOf(p), expected);
    }
}

TEST(ConfigPacketRequest, SetRequestPlacesRecordAt30To233AndZeroesTheRest) {
    const MacAddress module{1, 2, 3, 4, 5, 6}, pc{0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};
    std::uint8_t record[204];
    // The 204 values are distinct modulo 256, so the memcmp below also fails when the record is
    // placed one byte too early or too late.
    for (int i = 0; i < 204; ++i) record[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (ConfigCommand cmd :
         {ConfigCommand::SetAll, ConfigCommand::SetBasic, ConfigCommand::SetPort1, ConfigCommand::SetPort2}) {
        SCOPED_TRACE(static_cast<int>(cmd));
        const ConfigPacket p = BuildSetRequest(cmd, module, pc, record);
        EXPECT_TRUE(p.HasFlag());
        EXPECT_EQ(p.CommandByte(), static_cast<std::uint8_t>(cmd));
        EXPECT_EQ(p.ModuleMac(), module);
        EXPECT_EQ(p.PcMac(), pc);
        EXPECT_EQ(p.At(29), 204);
        EXPECT_EQ(0, std::memcmp(p.Bytes() + 30, record, 204));
        // The record ends at 30 + 204 = 234; from there to the end of the packet nothing may be
        // left over.
        for (std::size_t i = 234; i < 285; ++i) ASSERT_EQ(p.At(i), 0) << i;
    }
}

TEST(ConfigPacketRequest, ResponseCodesAreRequestPlus0x80) {
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::SetAll), 0x81);
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::GetConfig), 0x82);
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::FactoryReset), 0x83);
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::Search), 0x84);
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::SetBasic), 0x85);
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::SetPort1), 0x86);
    EXPECT_EQ(ResponseCodeOf(ConfigCommand::SetPort2), 0x87);
}

TEST(ConfigPacketRequest, RebuildingOverAUsedPacketLeavesNoOldByte) {
    ConfigPacket p;
    // The fill is nonzero throughout, so a byte that Clear misses would make IsZero false.
    std::memset(p.MutableBytes(), 0xEE, p.Size());
    p.Clear();
    EXPECT_TRUE(p.IsZero());
    // The data area holds 285 - 30 = 255 bytes, which is also the largest value of the one-byte
    // length field. A refused call must leave the length at 0.
    EXPECT_FALSE(p.SetData(p.Bytes(), 256));  // more than the data area: refused
    EXPECT_EQ(p.DataLength(), 0);
}

TEST(ConfigPacketReply, ShortDatagramReadsAsZeroPadded) {
    std::vector<std::uint8_t> d(285, 0xAB);
    const ConfigPacket full = ConfigPacket::FromDatagram(d.data(), d.size());
    EXPECT_EQ(full.At(284), 0xAB);
    // Twenty bytes cover the flag, the code at 16 and the first three module MAC bytes at 17 to
    // 19. The MAC read below is therefore half received bytes and half zeros.
    const ConfigPacket shortOne = ConfigPacket::FromDatagram(d.data(), 20);
    EXPECT_EQ(shortOne.At(19), 0xAB);
    for (std::size_t i = 20; i < 285; ++i) ASSERT_EQ(shortOne.At(i), 0) << i;
    EXPECT_EQ(shortOne.ModuleMac(), (MacAddress{0xAB, 0xAB, 0xAB, 0, 0, 0}));
    EXPECT_TRUE(ConfigPacket::FromDatagram(nullptr, 0).IsZero());
    // Reading past the packet yields zero instead of memory beyond it.
    EXPECT_EQ(full.At(285), 0);
    EXPECT_EQ(full.At(100000), 0);
}

// Sets the data bytes and the declared length separately, so the tests can make a length that
// disagrees with the data. The reader takes the version byte from where the declared length ends.
ConfigPacket SearchReplyPacket(const std::vector<std::uint8_t>& data, std::uint8_t dataLength,
                               const MacAddress& mac = {0x0A, 0x1B, 0xFF, 0x00, 0x9C, 0x01}) {
    ConfigPacket p;
    p.WriteFlag();
    p.SetCommandByte(0x84);
    p.SetModuleMac(mac);
    // Copies at most 255 bytes, the room between offset 30 and the packet end, so longer test data
    // cannot write past the packet.
    std::memcpy(p.MutableBytes() + 30, data.data(), data.size() < 255 ? data.size() : 255);
    p.SetDataLength(dataLength);
    return p;
}

TEST(SearchReplyLayout, NameStopsAtZeroAndVersionFollowsTheDeclaredData) {
    // 'A','B',0 with data length 10: name AB, version at packet offset 40.
    std::vector<std::uint8_t> data = {10, 77, 0, 2, 'A', 'B', 0, 0x33, 0x44, 0x55, 0x63};
    // The data starts with four address octets, so the name begins at packet offset 34. The zero
    // after AB ends it, and the bytes 0x33 to 0x55 are skipped because the version is read at 30 +
    // 10 = 40, where 0x63 gives the text 99.
    const auto r = ReadSearchReply(SearchReplyPacket(data, 10));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "AB");
    EXPECT_EQ(r->ipText, "10.77.0.2");
    EXPECT_EQ(r->macText, "0A:1B:FF:00:9C:01");
    ASSERT_TRUE(r->version);
    EXPECT_EQ(*r->version, 0x63);
    EXPECT_EQ(r->versionText, "99");
}

TEST(SearchReplyLayout, EdgesOfTheDataLength) {
    struct Case {
        std::uint8_t length;
        std::string versionText;
    };
    std::vector<std::uint8_t> data(255);
    // Each data byte holds its own index, so the version text read at packet offset 30 + L is
    // simply L.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    // L = 0: the version is data byte 0 (the first address octet).
    // L = 254: the version is the last packet byte (offset 284).
    // L = 255: the byte would be past the packet: no version, empty column.
    for (const Case& c : {Case{0, "0"}, Case{4, "4"}, Case{254, "254"}, Case{255, ""}}) {
        SCOPED_TRACE(c.length);
        const auto r = ReadSearchReply(SearchReplyPacket(data, c.length));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->versionText, c.versionText);
        EXPECT_EQ(r->version.has_value(), !c.versionText.empty());
    }
}

TEST(SearchReplyLayout, NameWithoutZeroEndsAtThePacketEnd) {
    // No zero occurs, so only the packet end stops the name: offsets 34 to 284 give 251
    // characters. The same fill supplies the address octets, as the code of x is 120.
    std::vector<std::uint8_t> data(255, 'x');
    const auto r = ReadSearchReply(SearchReplyPacket(data, 255));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, std::string(285 - 34, 'x'));
    EXPECT_EQ(r->ipText, "120.120.120.120");
}

TEST(SearchReplyLayout, OnlyCode0x84IsASearchReplyAndTheFlagIsIgnored) {
    ConfigPacket p = SearchReplyPacket({192, 168, 1, 10, 'M', 0, 7}, 6);
    p.MutableBytes()[3] = 'q';  // a damaged flag changes nothing
    EXPECT_TRUE(ReadSearchReply(p));
    for (int code : {0x04, 0x82, 0x83, 0x85, 0x00, 0xFF}) {
        // The rest of the packet stays valid, so the code alone decides. 0x04 is the search
        // request itself, which must not be read as a reply.
        p.SetCommandByte(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(ReadSearchReply(p)) << code;
    }
}

TEST(MacText, FormatsUpperCaseWithColons) {
    EXPECT_EQ(FormatMac({0x0a, 0x1b, 0xff, 0x00, 0x9c, 0x01}), "0A:1B:FF:00:9C:01");
}

// Pair k is read from characters 3k and 3k + 1, whatever stands between the pairs. A character
// that is no hex digit counts as the digit 0 and keeps its place, so "9 " gives 0x90 and " 9"
// gives 0x09, and z1 gives 0x01. Text after the sixth pair is ignored.
TEST(MacText, ParsesByPositionAndCountsInvalidCharactersZero) {
    struct Case {
        const char* text;
        MacAddress mac;
    };
    const Case cases[] = {
        {"0A:1b:FF:00:9C:z1", {0x0A, 0x1B, 0xFF, 0x00, 0x9C, 0x01}},
        {"00:11:22:33:44:55", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"ab-cd-ef-AB-CD-EF", {0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},  // separators are never read
        {"0A:1B", {0x0A, 0x1B, 0, 0, 0, 0}},                          // short text: the rest counts 0
        {"", {0, 0, 0, 0, 0, 0}},
        {"gg:G0:0g:  :9 : 9", {0x00, 0x00, 0x00, 0x00, 0x90, 0x09}},
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseMacText(c.text), c.mac) << c.text;
    // Round trip of every formatted MAC.
    const MacAddress m{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x7F};
    // Formatting writes two digits and one separator per byte, which is exactly the spacing the
    // parser reads by.
    EXPECT_EQ(ParseMacText(FormatMac(m)), m);
}

}  // namespace
}  // namespace modcfg
