// The field table: names and places, value parsing with its ranges, decoding,
// writing texts, the parameter check and the differences of two records.
#include <gtest/gtest.h>

#include <cstring>

#include "modcfgctl/record_fields.h"
#include "test_platform.h"

namespace {

using modcfgctl::FieldValue;

// Tests the table that maps field names to bytes of the 204-byte record, and the functions built
// on it. ParseAssignment turns "name=value" into a FieldValue holding the encoded bytes,
// ApplyValue writes that into a DeviceConfig, and DecodeField goes the other way; DifferingFields
// and AddressCheckError work on whole records. Texts depend on a code page, so Codecs supplies one
// for GBK and one for Western, shared by the tests through C().
struct Codecs {
    // Declared ahead of the codecs it makes: members are destroyed in reverse order, so the
    // platform outlives them.
    modcfgctl_test::TestPlatform platform;
    std::unique_ptr<modcfgctl::TextCodec> gbk, western;
    Codecs() {
        std::string why;
        gbk = platform.MakeCodec(936, &why);
        western = platform.MakeCodec(1252, &why);
    }
};

// The static is built on the first call and kept, so the references handed out stay valid for all
// tests.
Codecs& C() {
    static Codecs c;
    return c;
}

// The bytes of an ASCII text, as a text field holds them (without its zero).
std::vector<std::uint8_t> Text(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

TEST(RecordFields, NamesSitAtTheRecordsOffsets) {
    // Both ports use the same layout 65 bytes apart, with port2 first: portEnabled is at 75 and
    // 140, domainName at 105 and 170. Text widths include the terminating zero, so deviceName's 21
    // bytes hold 20 bytes of text.
    const struct {
        const char* name;
        std::size_t offset, width;
    } cases[] = {
        {"deviceType", 0, 1},          {"softwareVersion", 4, 1},
        {"deviceName", 5, 21},         {"mac", 26, 6},
        {"ipAddress", 32, 4},          {"gateway", 36, 4},
        {"subnetMask", 40, 4},         {"dhcpEnabled", 44, 1},
        {"userName", 47, 8},           {"passwordEnabled", 55, 1},
        {"password", 56, 8},           {"serialNegotiation", 65, 1},
        {"port2.portEnabled", 75, 1},  {"port2.localPort", 78, 2},
        {"port2.domainName", 105, 34}, {"port1.portEnabled", 140, 1},
        {"port1.netMode", 141, 1},     {"port1.baudRate", 151, 4},
        {"port1.dataBits", 155, 1},    {"port1.packLength", 159, 4},
        {"port1.packTimeout", 163, 4}, {"port1.retryCount", 167, 1},
        {"port1.useDomain", 169, 1},   {"port1.domainName", 170, 34},
    };
    for (const auto& c : cases) {
        const modcfgctl::FieldInfo* f = modcfgctl::FindField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->offset, c.offset) << c.name;
        EXPECT_EQ(f->width, c.width) << c.name;
    }
    // A port field is found only with its port prefix.
    EXPECT_EQ(modcfgctl::FindField("baudRate"), nullptr);
    EXPECT_EQ(modcfgctl::FindField("port1.portNumber"), nullptr);
    // No two fields share a byte.
    std::vector<int> owner(204, 0);
    // The post-increment compares the count from before this field, so the first owner of a byte
    // sees 0 and a second one fails under its own name.
    for (const auto& f : modcfgctl::AllFields())
        for (std::size_t i = 0; i < f.width; ++i) EXPECT_EQ(owner[f.offset + i]++, 0) << f.name;
}

TEST(RecordFields, ValuesAreParsedWholeOrRefused) {
    // The limits are tested from both sides, such as 65535 and 65536 for a two-byte port.
    // 18446744073709551617 is 2^64 + 1 and would wrap to 1 in 64-bit arithmetic, so overflow must
    // be caught while the digits are read. An ipAddress may end in zeros but not start with one,
    // whereas port1.destIp may be 0.0.0.0.
    const struct {
        const char* assignment;
        bool ok;
        // Numbers are stored low byte first: 1000 is 0x03E8 and gives E8 03, and 115200 is
        // 0x0001C200 and gives 00 C2 01 00.
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"port1.localPort=1000", true, {0xE8, 0x03}},
        {"port1.localPort=65535", true, {0xFF, 0xFF}},
        {"port1.localPort=65536", false, {}},
        {"port1.localPort=0x10", false, {}},
        {"port1.localPort=+5", false, {}},
        {"port1.localPort= 5", false, {}},
        {"port1.localPort=", false, {}},
        {"port1.baudRate=115200", true, {0x00, 0xC2, 0x01, 0x00}},
        {"port1.baudRate=4294967295", true, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"port1.baudRate=4294967296", false, {}},
        {"port1.baudRate=18446744073709551617", false, {}},
        {"port1.dataBits=5", true, {5}},
        {"port1.dataBits=8", true, {8}},
        {"port1.dataBits=4", false, {}},
        {"port1.dataBits=9", false, {}},
        {"port1.packLength=512", true, {0, 2, 0, 0}},
        {"port1.packLength=513", false, {}},
        {"port1.stopBits=2", true, {2}},
        {"port1.stopBits=3", false, {}},
        {"port1.stopBits=9", false, {}},
        {"port1.netMode=UdpClient", true, {3}},
        {"port1.netMode=tcpclient", true, {1}},
        {"port1.netMode=2", true, {2}},
        {"port1.netMode=4", false, {}},
        {"port1.parity=None", true, {4}},
        {"port1.parity=0", true, {0}},
        {"port1.parity=5", false, {}},
        {"port1.parity=9", false, {}},
        {"dhcpEnabled=on", true, {1}},
        {"dhcpEnabled=OFF", true, {0}},
        {"dhcpEnabled=1", true, {1}},
        {"dhcpEnabled=2", false, {}},
        {"dhcpEnabled=yes", false, {}},
        {"ipAddress=192.168.1.10", true, {192, 168, 1, 10}},
        {"ipAddress=10.0.0.0", true, {10, 0, 0, 0}},
        {"ipAddress=0.1.2.3", false, {}},
        {"subnetMask=0.0.0.0", false, {}},
        {"port1.destIp=0.0.0.0", true, {0, 0, 0, 0}},
        {"ipAddress=192.168.1", false, {}},
        {"ipAddress=192.168.1.10.1", false, {}},
        {"ipAddress=192.168.1.256", false, {}},
        {"ipAddress=192.168..1", false, {}},
        {"mac=02:5a:51:00:00:0f", true, {2, 0x5A, 0x51, 0, 0, 0x0F}},
        {"mac=02-5A-51-00-00-01", true, {2, 0x5A, 0x51, 0, 0, 1}},
        {"mac=02-5A:51-00-00-01", false, {}},
        {"mac=02:5A:51:00:00:1", false, {}},
        {"mac=02:5A:51:00:00:0g", false, {}},
        {"deviceName=12345678901234567890", true, Text("12345678901234567890")},
        {"deviceName=123456789012345678901", false, {}},
        {"userName=1234567", true, Text("1234567")},
        {"userName=12345678", false, {}},
        {"port2.domainName=123456789012345678901234567890123", true, Text("123456789012345678901234567890123")},
        {"port2.domainName=1234567890123456789012345678901234", false, {}},
        {"deviceType=1", false, {}},
        {"nosuchfield=1", false, {}},
    };
    for (const auto& c : cases) {
        FieldValue v;
        std::string why;
        const bool ok = modcfgctl::ParseAssignment(c.assignment, *C().gbk, &v, &why);
        EXPECT_EQ(ok, c.ok) << c.assignment << ": " << why;
        if (!ok) {
            // A refusal must come with a reason; the bytes are compared for accepted values only.
            EXPECT_FALSE(why.empty()) << c.assignment;
            continue;
        }
        EXPECT_EQ(v.bytes, c.bytes) << c.assignment;
    }
}

TEST(RecordFields, TextsAreMeasuredInTheCodePage) {
    FieldValue v;
    std::string why;
    // Ten Chinese characters are 20 bytes in GBK: they fit; eleven do not.
    EXPECT_TRUE(modcfgctl::ParseAssignment("deviceName=一二三四五六七八九十", *C().gbk, &v, &why)) << why;
    EXPECT_EQ(v.bytes.size(), 20u);
    EXPECT_EQ(v.bytes[0], 0xD2);
    EXPECT_FALSE(modcfgctl::ParseAssignment("deviceName=一二三四五六七八九十一", *C().gbk, &v, &why));
    EXPECT_NE(why.find("22 bytes"), std::string::npos) << why;
    // GBK has the accented letter but not the emoji, and one such character is enough to refuse
    // the whole text.
    EXPECT_FALSE(modcfgctl::ParseAssignment("deviceName=é😀", *C().gbk, &v, &why));
    EXPECT_NE(why.find("cannot be written in code page 936"), std::string::npos) << why;
    EXPECT_TRUE(modcfgctl::ParseAssignment("deviceName=café", *C().western, &v, &why)) << why;
    // Western stores the accented letter as the single byte E9, so four characters make four bytes
    // although the UTF-8 input has five.
    EXPECT_EQ(v.bytes, (std::vector<std::uint8_t>{'c', 'a', 'f', 0xE9}));
    EXPECT_FALSE(modcfgctl::ParseAssignment("deviceName=产线", *C().western, &v, &why));
    EXPECT_FALSE(modcfgctl::ParseAssignment("deviceName=\xFF\xFE", *C().gbk, &v, &why));  // not UTF-8
}

TEST(RecordFields, WritingATextKeepsTheFieldsTail) {
    modcfg::DeviceConfig r;
    for (std::size_t i = 0; i < 204; ++i) r[i] = 0xAA;
    FieldValue v;
    std::string why;
    ASSERT_TRUE(modcfgctl::ParseAssignment("deviceName=abc", *C().gbk, &v, &why));
    // The text goes to bytes 5 to 7 and its zero to 8; bytes 9 to 25 keep what the module had
    // there.
    modcfgctl::ApplyValue(r, v);
    EXPECT_EQ(r[5], 'a');
    EXPECT_EQ(r[8], 0);
    EXPECT_EQ(r[9], 0xAA);
    EXPECT_EQ(r[25], 0xAA);
    EXPECT_EQ(r[26], 0xAA);
    ASSERT_TRUE(modcfgctl::ParseAssignment("deviceName=12345678901234567890", *C().gbk, &v, &why));
    // The longest name fills bytes 5 to 24 with its zero at 25, the field's last byte, so the MAC
    // that starts at 26 must stay untouched.
    modcfgctl::ApplyValue(r, v);
    EXPECT_EQ(r[24], '0');
    EXPECT_EQ(r[25], 0);
    EXPECT_EQ(r[26], 0xAA);
}

TEST(RecordFields, DecodingShowsNamesAndEscapesInvalidText) {
    modcfg::DeviceConfig r;
    r[141] = 3;                              // port1.netMode
    r[157] = 9;                              // port1.parity: no name
    const char name[] = "\xCD\xF8\xB9\xD8";  // 网关 in GBK
    std::memcpy(r.data() + 5, name, 4);
    r[170] = 0x81;  // a lead byte with no valid second byte: no GBK text on either platform
    r[171] = ' ';
    r[172] = '\\';
    // The record is captured by reference, so the lambda also sees the bytes changed further down.
    auto decode = [&](const char* n, modcfgctl::TextCodec& c) {
        return modcfgctl::DecodeField(r, *modcfgctl::FindField(n), c);
    };
    EXPECT_EQ(decode("port1.netMode", *C().gbk), "UdpClient");
    // A value without a name is shown as its number.
    EXPECT_EQ(decode("port1.parity", *C().gbk), "9");
    EXPECT_EQ(decode("deviceName", *C().gbk), "网关");
    // The literal stands for \x81, a space and two backslashes: the invalid byte is escaped, and a
    // real backslash is doubled so that it cannot be taken for the start of an escape.
    EXPECT_EQ(decode("port1.domainName", *C().gbk), "\\x81 \\\\");
    // A name that fills its field without a zero byte is read up to the field's end only.
    for (std::size_t i = 5; i < 26; ++i) r[i] = 'x';
    // Byte 26 belongs to the MAC; an M in the result would mean that decoding ran past the field.
    r[26] = 'M';
    EXPECT_EQ(decode("deviceName", *C().gbk), std::string(21, 'x'));
}

TEST(RecordFields, DifferencesByFieldAndUnnamedBytes) {
    modcfg::DeviceConfig a, b;
    b[45] = 1;
    b[46] = 2;   // reserved pair
    b[151] = 1;  // port1.baudRate, low byte
    b[154] = 1;  // port1.baudRate, high byte: one difference
    b[139] = 1;  // port1's own index byte
    const auto d = modcfgctl::DifferingFields(a, b);
    // Five changed bytes make three entries in record order: neighbouring unnamed bytes join into
    // one range, a lone one is named by its offset, and two bytes of the same field count once.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, "bytes 45-46");
    EXPECT_EQ(d[1].name, "byte 139");
    EXPECT_EQ(d[2].name, "port1.baudRate");
    EXPECT_TRUE(modcfgctl::DifferingFields(a, a).empty());
}

TEST(RecordFields, TheParameterCheckNamesTheRefusedAddresses) {
    modcfg::DeviceConfig r;
    r[32] = 10;
    // The address starts with 10 and is not refused; the message lists the mask before the
    // gateway, although the gateway comes first in the record.
    EXPECT_NE(modcfgctl::AddressCheckError(r).find("subnetMask 0.0.0.0, gateway 0.0.0.0"), std::string::npos);
    r[36] = r[40] = 255;
    EXPECT_EQ(modcfgctl::AddressCheckError(r), "");
}

}  // namespace
