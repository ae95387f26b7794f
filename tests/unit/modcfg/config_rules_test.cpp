// Show and store rules of the port pages and the basic panel.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modcfg/record/config_rules.h"

namespace {

using namespace modcfg;

// Byte i holds 0x5A ^ i, so the 204 bytes all differ and only offset 90 is zero. An unwanted
// write, clear or shift is then very likely to show.
DeviceConfig PatternRecord() {
    DeviceConfig r;
    for (std::size_t i = 0; i < DeviceConfig::kSize; ++i) r.Bytes()[i] = static_cast<std::uint8_t>(0x5A ^ i);
    return r;
}

// Compares values, not writes: a byte that is overwritten with its old value is not reported.
// Tests that rely on it therefore start from the pattern record.
std::set<std::size_t> ChangedOffsets(const DeviceConfig& a, const DeviceConfig& b) {
    std::set<std::size_t> s;
    for (std::size_t i = 0; i < DeviceConfig::kSize; ++i)
        if (a.Bytes()[i] != b.Bytes()[i]) s.insert(i);
    return s;
}

// A page with every list chosen and plain values.
PortPageControls TypicalPage() {
    PortPageControls p;
    p.modeSel = 1;
    p.randomChecked = false;
    p.localPort = 1000;
    p.connTypeSel = 0;
    p.destIp = {192, 168, 1, 100};
    p.destPort = 8080;
    p.baudSel = 10;  // 115200
    // Data bits are stored as index + 5 and stop bits as index + 1, so 3 and 0 here become 8 and
    // 1. Mode and parity are stored as the index itself.
    p.dataBitsSel = 3;
    p.stopBitsSel = 0;
    p.paritySel = 4;
    p.closeOnLinkLoss = true;
    p.packLength = 256;
    p.packTimeout = 5;
    p.clearOnConnect = true;
    p.domainName = "example.org";
    p.retryCount = 3;
    return p;
}

TEST(StoreBlock, WritesEveryFieldOfItsBlockOnly) {
    for (int index : {0, 1}) {
        DeviceConfig r = PatternRecord();
        // The copy has its own bytes and stays as it was while StoreBlock changes r.
        const DeviceConfig before = r;
        StoreBlock(r, index, TypicalPage(), nullptr);
        ConstPortConfig b = r.Port(index);
        EXPECT_EQ(b.portNumber(), index);
        EXPECT_EQ(b.netMode(), 1);
        EXPECT_EQ(b.randomLocalPort(), 0);
        EXPECT_EQ(b.localPort(), 1000);
        EXPECT_EQ(b.destIp(), (Ipv4Bytes{192, 168, 1, 100}));
        EXPECT_EQ(b.destPort(), 8080);
        EXPECT_EQ(b.baudRate(), 115200u);
        EXPECT_EQ(b.dataBits(), 8);
        EXPECT_EQ(b.stopBits(), 1);
        EXPECT_EQ(b.parity(), static_cast<int>(Parity::None));
        EXPECT_EQ(b.closeOnLinkLoss(), 1);
        EXPECT_EQ(b.packLength(), 256u);
        EXPECT_EQ(b.packTimeout(), 5u);
        EXPECT_EQ(b.retryCount(), 3);
        EXPECT_EQ(b.clearOnConnect(), 1);
        EXPECT_EQ(b.useDomain(), 0);
        EXPECT_EQ(b.domainName(), "example.org");
        // Nothing outside the block, and never the portEnabled byte.
        const std::size_t first = 74 + 65 * static_cast<std::size_t>(index);
        // Block 0 covers offsets 74 to 138 and block 1 covers 139 to 203. Byte 1 of a block is not
        // on the page, so storing must leave it as the module sent it.
        for (std::size_t off : ChangedOffsets(before, r)) {
            EXPECT_GE(off, first);
            EXPECT_LT(off, first + 65);
            EXPECT_NE(off, first + 1) << "portEnabled written";
        }
    }
}

TEST(StoreBlock, NoSelectionStoresIndexArithmeticAndKeepsBaud) {
    DeviceConfig r;
    r.Port(1).SetBaudRate(1000);
    PortPageControls p = TypicalPage();
    // With no selection the index is -1 and the usual arithmetic still runs: data bits become -1 +
    // 5 = 4, stop bits -1 + 1 = 0, mode and parity wrap to 0xFF. The baud rate comes from a list,
    // which has no entry for -1, so the old 1000 stays.
    p.modeSel = p.baudSel = p.dataBitsSel = p.stopBitsSel = p.paritySel = -1;
    StoreBlock(r, 1, p, nullptr);
    ConstPortConfig b = r.Port(1);
    EXPECT_EQ(b.netMode(), 0xFF);
    EXPECT_EQ(b.dataBits(), 4);
    EXPECT_EQ(b.stopBits(), 0);
    EXPECT_EQ(b.parity(), 0xFF);
    EXPECT_EQ(b.baudRate(), 1000u);
    // The kept rate 1000 is 0x03E8, stored low byte first at offset 12 of block 1: 139 + 12 = 151.
    EXPECT_EQ(r.Bytes()[151], 0xE8);
    EXPECT_EQ(r.Bytes()[152], 0x03);
}

TEST(StoreBlock, NumbersAreCutToTheirFieldWidth) {
    DeviceConfig r;
    PortPageControls p = TypicalPage();
    // Ports keep their low 16 bits, 70000 - 65536 = 4464, and the retry count its low 8 bits, 300
    // - 256 = 44.
    p.localPort = 70000;
    p.destPort = 65536 + 7;
    p.retryCount = 300;
    p.packLength = 1024;
    // A length of 1024 is above the 512 limit, so the warning is raised here; the empty callback
    // lets the store go on.
    StoreBlock(r, 0, p, [] {});
    EXPECT_EQ(r.Port(0).localPort(), 4464);
    EXPECT_EQ(r.Port(0).destPort(), 7);
    EXPECT_EQ(r.Port(0).retryCount(), 44);
    const auto& b = r.Bytes();
    // The pack length has four bytes, low byte first, so 1024 = 0x400 puts its 4 in the second one
    // and is not cut.
    EXPECT_EQ(std::vector<int>(b.begin() + 94, b.begin() + 98), (std::vector<int>{0x00, 0x04, 0x00, 0x00}));
}

TEST(StoreBlock, PackLengthWarningComesBetweenLinkLossAndPackValues) {
    DeviceConfig r;
    // Old values that differ from the page's let the callback tell what has been stored already
    // and what has not.
    r.Port(1).SetPackLength(1);
    r.Port(1).SetRetryCount(1);
    PortPageControls p = TypicalPage();
    // One above the limit; 512 further down is the largest length without a warning.
    p.packLength = 513;
    p.retryCount = 9;
    int calls = 0;
    // The callback holds r by reference and looks at the record in the middle of the store, so
    // moving a field across the warning in StoreBlock breaks this test.
    StoreBlock(r, 1, p, [&] {
        ++calls;
        // The settings before the warning are stored, those after it not yet.
        EXPECT_EQ(r.Port(1).closeOnLinkLoss(), 1);
        EXPECT_EQ(r.Port(1).parity(), 4);
        EXPECT_EQ(r.Port(1).packLength(), 1u);
        EXPECT_EQ(r.Port(1).retryCount(), 1);
    });
    EXPECT_EQ(calls, 1);
    // The warning neither stops the store nor corrects the value.
    EXPECT_EQ(r.Port(1).packLength(), 513u);  // stored as typed
    EXPECT_EQ(r.Port(1).retryCount(), 9);

    calls = 0;
    p.packLength = 512;
    StoreBlock(r, 1, p, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(StoreBlock, ConnectionTypeDecidesDestIpAndUseDomain) {
    const struct {
        int connTypeSel;
        bool destIpWritten;
        // Index 0 writes the address and clears useDomain, index 1 keeps the address and sets it.
        // With no selection, -1, the address is kept but useDomain still becomes 0.
        int useDomain;
    } cases[] = {{0, true, 0}, {1, false, 1}, {-1, false, 0}};
    for (const auto& c : cases) {
        DeviceConfig r;
        r.Port(1).SetDestIp({9, 9, 9, 9});
        PortPageControls p = TypicalPage();
        p.connTypeSel = c.connTypeSel;
        p.destIp = {1, 2, 3, 4};
        p.destPort = 77;
        p.domainName = "host.example";
        StoreBlock(r, 1, p, nullptr);
        EXPECT_EQ(r.Port(1).destIp(), c.destIpWritten ? (Ipv4Bytes{1, 2, 3, 4}) : (Ipv4Bytes{9, 9, 9, 9}))
            << c.connTypeSel;
        EXPECT_EQ(r.Port(1).destPort(), 77) << c.connTypeSel;
        EXPECT_EQ(r.Port(1).useDomain(), c.useDomain) << c.connTypeSel;
        EXPECT_EQ(r.Port(1).domainName(), "host.example") << "stored whichever group is shown";
    }
}

TEST(StoreBlock, LongDomainNameIsCutAndNeverLeavesTheBlock) {
    DeviceConfig r = PatternRecord();
    const DeviceConfig before = r;
    PortPageControls p = TypicalPage();
    // The field has room for 33 characters and a zero: in block 0 the cut name takes offsets 105
    // to 137 and the zero lands on 138, the block's last byte.
    p.domainName = std::string(60, 'L');
    StoreBlock(r, 0, p, nullptr);
    EXPECT_EQ(r.Port(0).domainName(), std::string(33, 'L'));
    EXPECT_EQ(r.Bytes()[138], 0);
    // Offset 139 is the first byte of block 1. It has to be checked before the next store, which
    // writes it legitimately.
    EXPECT_EQ(r.Bytes()[139], before.Bytes()[139]);
    StoreBlock(r, 1, p, nullptr);
    // Block 1 ends the record, so one byte more would be written beyond offset 203.
    EXPECT_EQ(r.Bytes()[203], 0);
    EXPECT_EQ(r.Port(1).domainName(), std::string(33, 'L'));
}

TEST(ShowBlockView, ShowsTheBlockOfItsIndex) {
    DeviceConfig r;
    // The value returned by Port writes through to r, so the setters below change the record
    // itself.
    PortConfig b = r.Port(1);
    b.SetNetMode(1);
    b.SetRandomLocalPort(true);
    b.SetLocalPort(4001);
    b.SetDestIp({10, 1, 2, 3});
    b.SetDestPort(502);
    b.SetBaudRate(9600);
    b.SetDataBits(7);
    b.SetStopBits(2);
    b.SetParity(1);
    b.SetCloseOnLinkLoss(true);
    b.SetPackLength(300);
    b.SetPackTimeout(12);
    b.SetRetryCount(8);
    b.SetDomainName("dns.test");
    PortPageView v = ShowBlockView(r, 1);
    EXPECT_EQ(v.modeEcho, 1u);
    EXPECT_EQ(v.modeSel, 1);
    EXPECT_TRUE(v.modePeersEnabled);
    EXPECT_TRUE(v.connTypeEnabled);
    EXPECT_TRUE(v.randomChecked);
    // A random local port disables the edit box, yet the stored number 4001 is still shown in it.
    EXPECT_FALSE(v.localPortEnabled);
    EXPECT_EQ(v.localPort, 4001u);
    EXPECT_EQ(v.destIp, (Ipv4Bytes{10, 1, 2, 3}));
    EXPECT_EQ(v.destPort, 502u);
    EXPECT_EQ(v.baudSel, 5);
    // Showing reverses the storing arithmetic: 7 data bits give index 7 - 5 = 2 and 2 stop bits
    // give index 1. The baud index is the position in the rate list.
    EXPECT_EQ(v.dataBitsSel, 2);
    EXPECT_EQ(v.stopBitsSel, 1);
    EXPECT_EQ(v.paritySel, 1);
    EXPECT_TRUE(v.closeOnLinkLoss);
    EXPECT_FALSE(v.clearOnConnect);
    EXPECT_EQ(v.packLength, 300u);
    EXPECT_EQ(v.packTimeout, 12u);
    EXPECT_EQ(v.retryCount, 8u);
    EXPECT_EQ(v.connTypeSel, 0);
    EXPECT_FALSE(v.domainGroupShown);
    EXPECT_EQ(v.domainName, "dns.test");
    // The other block is untouched by the first one's values.
    EXPECT_EQ(ShowBlockView(r, 0).localPort, 0u);
}

// The rows mix codes outside the lists with the edges of the lists: 300 and 921600 are found at
// indexes 0 and 13, while 1000 is in no entry. The last row shows that 0xFF, 4 data bits and 0xFF
// parity, the values stored for an empty selection, come back as an empty selection.
TEST(ShowBlockView, OutOfRangeCodesShowNoSelection) {
    const struct {
        std::uint8_t mode, dataBits, stopBits, parity;
        std::uint32_t baud;
        int modeSel, dataSel, stopSel, paritySel, baudSel;
    } cases[] = {
        {7, 9, 0, 5, 1000, -1, -1, -1, -1, -1},
        {3, 5, 1, 0, 300, 3, 0, 0, 0, 0},
        {0, 8, 2, 4, 921600, 0, 3, 1, 4, 13},
        {0xFF, 4, 3, 0xFF, 0, -1, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        DeviceConfig r;
        PortConfig b = r.Port(0);
        b.SetNetMode(c.mode);
        b.SetDataBits(c.dataBits);
        b.SetStopBits(c.stopBits);
        b.SetParity(c.parity);
        b.SetBaudRate(c.baud);
        PortPageView v = ShowBlockView(r, 0);
        EXPECT_EQ(v.modeSel, c.modeSel);
        // The echo keeps the raw code even where the list has no entry, so mode 7 shows as 7
        // beside selection -1.
        EXPECT_EQ(v.modeEcho, c.mode);
        EXPECT_EQ(v.dataBitsSel, c.dataSel);
        EXPECT_EQ(v.stopBitsSel, c.stopSel);
        EXPECT_EQ(v.paritySel, c.paritySel);
        EXPECT_EQ(v.baudSel, c.baudSel);
    }
}

// Any mode other than 0 enables the peer controls, even code 7 that has no list entry. The
// connection type also needs index 1, so mode 2 on index 0 enables the peers alone.
TEST(ShowBlockView, ModeAndIndexDecideWhatIsEnabled) {
    const struct {
        std::uint8_t mode;
        int index;
        bool peers, connType;
    } cases[] = {
        {0, 1, false, false}, {1, 1, true, true}, {7, 1, true, true}, {2, 0, true, false}, {0, 0, false, false}};
    for (const auto& c : cases) {
        DeviceConfig r;
        r.Port(c.index).SetNetMode(c.mode);
        PortPageView v = ShowBlockView(r, c.index);
        EXPECT_EQ(v.modePeersEnabled, c.peers) << int(c.mode) << "/" << c.index;
        EXPECT_EQ(v.connTypeEnabled, c.connType) << int(c.mode) << "/" << c.index;
    }
}

// What a page shows, read back as its controls would give it.
PortPageControls ControlsFromView(const PortPageView& v) {
    // Copies each field by hand, so a control added to the page must be added here too, or the
    // show and store test would store its default.
    PortPageControls p;
    p.modeSel = v.modeSel;
    p.randomChecked = v.randomChecked;
    p.localPort = v.localPort;
    p.connTypeSel = v.connTypeSel;
    p.destIp = v.destIp;
    p.destPort = v.destPort;
    p.baudSel = v.baudSel;
    p.dataBitsSel = v.dataBitsSel;
    p.stopBitsSel = v.stopBitsSel;
    p.paritySel = v.paritySel;
    p.closeOnLinkLoss = v.closeOnLinkLoss;
    p.packLength = v.packLength;
    p.packTimeout = v.packTimeout;
    p.clearOnConnect = v.clearOnConnect;
    p.domainName = v.domainName;
    p.retryCount = v.retryCount;
    return p;
}

TEST(ShowBlockView, AnyNonzeroUseDomainShowsDomainAndStoresOne) {
    DeviceConfig r;
    r.Port(0).SetDestIp({5, 6, 7, 8});
    // Offset 30 of the block is useDomain. It is written as a raw byte because 2 is a value that a
    // store from the page never produces.
    r.Bytes()[74 + 30] = 2;
    PortPageView v = ShowBlockView(r, 0);
    EXPECT_EQ(v.connTypeSel, 1);
    EXPECT_TRUE(v.domainGroupShown);
    PortPageControls p = ControlsFromView(v);
    p.destIp = {1, 1, 1, 1};  // the hidden IP control is not stored with "Domain"
    StoreBlock(r, 0, p, nullptr);
    // The page only knows which choice is selected, not the byte behind it, so the 2 comes back as
    // 1.
    EXPECT_EQ(r.Bytes()[74 + 30], 1);
    EXPECT_EQ(r.Port(0).destIp(), (Ipv4Bytes{5, 6, 7, 8}));
}

// A block shown and stored back unchanged keeps its bytes, apart from the
// port number (the page's index) and flags normalised to 0 / 1.
TEST(ShowBlockView, ShowThenStoreKeepsTheBlock) {
    for (int index : {0, 1}) {
        DeviceConfig r = PatternRecord();
        // The pattern bytes of these fields fit no list entry. Without valid values the page would
        // show no selection and the store would write -1 arithmetic instead of the old bytes.
        PortConfig b = r.Port(index);
        b.SetNetMode(2);
        b.SetBaudRate(57600);
        b.SetDataBits(6);
        b.SetStopBits(2);
        b.SetParity(3);
        b.SetDomainName("mod.example");
        // The pattern leaves other values in these flags, and a store would turn them into 0 or 1.
        // Setting them first keeps such changes out of the result.
        r.Bytes()[74 + 65 * index + 3] = 0;   // randomLocalPort
        r.Bytes()[74 + 65 * index + 19] = 1;  // closeOnLinkLoss
        r.Bytes()[74 + 65 * index + 29] = 0;  // clearOnConnect
        r.Bytes()[74 + 65 * index + 30] = 0;  // useDomain
        const DeviceConfig before = r;
        // The pattern's pack length is far above 512, so this also proves that a null callback is
        // accepted when a warning is due.
        StoreBlock(r, index, ControlsFromView(ShowBlockView(r, index)), nullptr);
        std::set<std::size_t> expected;
        // The pattern puts 0x10 at offset 74 and 0xD1 at 139, so the port number really changes to
        // the index and is the one difference expected.
        if (before.Bytes()[74 + 65 * index] != index) expected.insert(74 + 65 * static_cast<std::size_t>(index));
        EXPECT_EQ(ChangedOffsets(before, r), expected) << index;
    }
}

TEST(ShowRecordView, ShowsPanelFields) {
    DeviceConfig r = PatternRecord();
    r.SetDeviceName("abc");
    r.SetMac({0x0A, 0x1B, 0xFF, 0x00, 0x9C, 0x01});
    r.SetIpAddress({192, 168, 1, 10});
    r.SetGateway({192, 168, 1, 1});
    r.SetSubnetMask({255, 255, 255, 0});
    // Any nonzero byte 44 checks DHCP, and a checked DHCP disables the address boxes.
    r.Bytes()[44] = 5;
    r.Bytes()[65] = 0;
    // Byte 75 is byte 1 of block 0, the portEnabled flag that storing a page leaves alone. Here it
    // decides whether two ports are displayed, and any nonzero value counts, as the 2 below shows.
    r.Bytes()[75] = 0;
    PanelView v = ShowRecordView(r);
    // The first five record bytes are still the pattern, 0x5A ^ 0 to 0x5A ^ 4.
    EXPECT_EQ(v.identity, (std::array<std::uint32_t, 5>{0x5A, 0x5B, 0x58, 0x59, 0x5E}));
    EXPECT_EQ(v.deviceName, "abc");
    EXPECT_EQ(v.macBoxes, (std::array<std::string, 6>{"0A", "1B", "FF", "00", "9C", "01"}));
    EXPECT_EQ(v.ipAddress, (Ipv4Bytes{192, 168, 1, 10}));
    EXPECT_EQ(v.gateway, (Ipv4Bytes{192, 168, 1, 1}));
    EXPECT_EQ(v.subnetMask, (Ipv4Bytes{255, 255, 255, 0}));
    EXPECT_TRUE(v.dhcpChecked);
    EXPECT_FALSE(v.addressesEnabled);
    EXPECT_FALSE(v.serialNegotiationChecked);
    EXPECT_FALSE(v.twoPortDisplay);
    r.Bytes()[75] = 2;
    r.Bytes()[44] = 0;
    v = ShowRecordView(r);
    EXPECT_TRUE(v.twoPortDisplay);
    EXPECT_TRUE(v.addressesEnabled);
}

PanelControls TypicalPanel() {
    PanelControls p;
    p.deviceName = "abc";
    // Box texts that are not two clean digits: a single a gives 0x0A, G1 stops at the G and gives
    // 0, an empty box gives 0, and 1FF keeps its low byte 0xFF.
    p.macBoxes = {"0A", "a", "G1", "", "1FF", "9c"};
    p.ipAddress = {192, 168, 1, 10};
    p.subnetMask = {255, 255, 255, 0};
    p.gateway = {192, 168, 1, 1};
    p.dhcpChecked = true;
    p.passwordChecked = false;
    p.serialNegotiationChecked = true;
    return p;
}

TEST(StoreRecordFields, WritesPanelFieldsWithMac) {
    DeviceConfig r = PatternRecord();
    const DeviceConfig before = r;
    LoginCredentials cred;
    cred.userName = CredentialBuffer("admin");
    cred.password = CredentialBuffer("secret99");
    StoreRecordFields(r, TypicalPanel(), cred, true);
    const auto& b = r.Bytes();
    // The name is copied with its ending zero and no further: abc fills offsets 5 to 8, and the
    // old byte at 9 stays.
    EXPECT_EQ(std::vector<int>(b.begin() + 5, b.begin() + 9), (std::vector<int>{0x61, 0x62, 0x63, 0}));
    EXPECT_EQ(b[9], before.Bytes()[9]);
    EXPECT_EQ(b[25], before.Bytes()[25]) << "byte 25 stays in a store with the MAC boxes";
    EXPECT_EQ(r.mac(), (MacBytes{0x0A, 0x0A, 0x00, 0x00, 0xFF, 0x9C}));
    EXPECT_EQ(r.ipAddress(), (Ipv4Bytes{192, 168, 1, 10}));
    EXPECT_EQ(r.subnetMask(), (Ipv4Bytes{255, 255, 255, 0}));
    EXPECT_EQ(r.gateway(), (Ipv4Bytes{192, 168, 1, 1}));
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[55], 0);
    EXPECT_EQ(b[65], 1);
    EXPECT_EQ(r.userName(), "admin");
    // The password field takes 7 characters and a zero, so the eighth character of secret99 is
    // dropped and offset 63 holds the zero.
    EXPECT_EQ(r.password(), "secret9");
    EXPECT_EQ(b[63], 0);
    // Never written by the panel: identity, reserved bytes and both blocks.
    for (std::size_t off : {0, 1, 2, 3, 4, 45, 46, 64, 66, 67, 68, 69, 70, 71, 72, 73})
        EXPECT_EQ(b[off], before.Bytes()[off]) << off;
    // The port blocks belong to StoreBlock; writing them from the panel would undo what the pages
    // stored.
    for (std::size_t off = 74; off < 204; ++off) EXPECT_EQ(b[off], before.Bytes()[off]) << off;
}

// The MAC flag also decides about byte 25, the one after the 20-byte name field: cleared when the
// MAC is left out, otherwise kept for a short name.
TEST(StoreRecordFields, WithoutMacKeepsMacAndClearsByte25) {
    DeviceConfig r = PatternRecord();
    const DeviceConfig before = r;
    StoreRecordFields(r, TypicalPanel(), LoginCredentials{}, false);
    EXPECT_EQ(r.mac(), before.mac());
    EXPECT_EQ(r.Bytes()[25], 0);
    EXPECT_EQ(r.Bytes()[12], before.Bytes()[12]);
    // Offsets 47 to 63 hold the user name and the password, with the password check flag between
    // them at 55. Default credentials must overwrite the pattern with zeros over both full fields.
    for (std::size_t off = 47; off < 64; ++off)
        if (off != 55) {
            EXPECT_EQ(r.Bytes()[off], 0) << "credentials never accepted are zero";
        }
}

TEST(StoreRecordFields, LongNameFillsTheFieldAndNoMore) {
    DeviceConfig r = PatternRecord();
    PanelControls p = TypicalPanel();
    // Twenty characters fill offsets 5 to 24 exactly, so the ending zero falls on byte 25 although
    // the MAC is stored too.
    p.deviceName = std::string(20, 'N');
    StoreRecordFields(r, p, LoginCredentials{}, true);
    EXPECT_EQ(r.Bytes()[24], 'N');
    EXPECT_EQ(r.Bytes()[25], 0);
    // Uncut, 30 characters would run on into the MAC. The name is cut to 20, and the first MAC
    // byte still comes from its box.
    p.deviceName = std::string(30, 'M');
    StoreRecordFields(r, p, LoginCredentials{}, true);
    EXPECT_EQ(r.deviceName(), std::string(20, 'M'));
    EXPECT_EQ(r.mac()[0], 0x0A);
}

}  // namespace
