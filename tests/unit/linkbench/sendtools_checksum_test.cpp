// Checksums of the send tools against published check values, values worked
// out by other implementations (Python's zlib and binascii, a bitwise CRC),
// the residue that each CRC leaves over a message with its checksum in wire
// order, for every byte value, and the file names of the choices.
#include "linkbench/sendtools/checksum.h"

#include <gtest/gtest.h>

#include "piece_control.h"

#include <string>

using namespace sendtools;
using panes_test::Bytes;

namespace {

const std::string kCheck = "123456789";

std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

TEST(Checksum, PublishedCheckValues) {
    EXPECT_EQ(Crc16Modbus(U(kCheck), kCheck.size()), 0x4B37);
    EXPECT_EQ(Crc16Xmodem(U(kCheck), kCheck.size()), 0x31C3);
    EXPECT_EQ(Crc32Ieee(U(kCheck), kCheck.size()), 0xCBF43926u);
    EXPECT_EQ(Sum8(U(kCheck), kCheck.size()), 0xDD);
    EXPECT_EQ(Xor8(U(kCheck), kCheck.size()), 0x31);
}

TEST(Checksum, EveryByteValueInOneMessage) {
    const std::string all = AllBytes();
    EXPECT_EQ(Crc16Modbus(U(all), all.size()), 0xDE6C);
    EXPECT_EQ(Crc16Xmodem(U(all), all.size()), 0x7E55);
    EXPECT_EQ(Crc32Ieee(U(all), all.size()), 0x29058C73u);
    EXPECT_EQ(Sum8(U(all), all.size()), 0x80);
    EXPECT_EQ(Xor8(U(all), all.size()), 0x00);
}

TEST(Checksum, SingleBytesAndTheEmptyMessage) {
    struct Case {
        int byte;
        uint16_t modbus, xmodem;
        uint32_t crc32;
    } cases[] = {
        {0x00, 0x40BF, 0x0000, 0xD202EF8Du}, {0x01, 0x807E, 0x1021, 0xA505DF1Bu}, {0x7F, 0xA0FE, 0x8F78, 0x12B88320u},
        {0x80, 0xE0BE, 0x9188, 0x3FBA6CADu}, {0xFF, 0x00FF, 0x1EF0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        const uint8_t b = static_cast<uint8_t>(c.byte);
        EXPECT_EQ(Crc16Modbus(&b, 1), c.modbus) << c.byte;
        EXPECT_EQ(Crc16Xmodem(&b, 1), c.xmodem) << c.byte;
        EXPECT_EQ(Crc32Ieee(&b, 1), c.crc32) << c.byte;
        EXPECT_EQ(Sum8(&b, 1), b);
        EXPECT_EQ(Xor8(&b, 1), b);
    }
    EXPECT_EQ(Crc16Modbus(nullptr, 0), 0xFFFF);
    EXPECT_EQ(Crc16Xmodem(nullptr, 0), 0);
    EXPECT_EQ(Crc32Ieee(nullptr, 0), 0u);
}

// The bytes on the wire: Modbus low byte first, XModem high byte first,
// CRC32 little-endian. Each CRC run over the message and its appended
// checksum gives the algorithm's fixed residue only when the bytes are in
// that order: checked for every byte value, alone and after the others.
TEST(Checksum, WireOrderLeavesEachAlgorithmsResidue) {
    for (int b = 0; b < 256; ++b) {
        for (const std::string& data : {std::string(1, static_cast<char>(b)), kCheck + static_cast<char>(b)}) {
            const std::string modbus = data + ChecksumBytes(Checksum::Modbus, data);
            EXPECT_EQ(Crc16Modbus(U(modbus), modbus.size()), 0) << b;
            const std::string xmodem = data + ChecksumBytes(Checksum::Xmodem, data);
            EXPECT_EQ(Crc16Xmodem(U(xmodem), xmodem.size()), 0) << b;
            const std::string crc32 = data + ChecksumBytes(Checksum::Crc32, data);
            EXPECT_EQ(Crc32Ieee(U(crc32), crc32.size()), 0x2144DF1Cu) << b;
            const std::string xor8 = data + ChecksumBytes(Checksum::Xor8, data);
            EXPECT_EQ(Xor8(U(xor8), xor8.size()), 0) << b;
            const std::string sum8 = ChecksumBytes(Checksum::Sum8, data);
            ASSERT_EQ(sum8.size(), 1u);
            unsigned sum = 0;
            for (char c : data) sum += static_cast<uint8_t>(c);
            EXPECT_EQ(static_cast<uint8_t>(sum8[0]), static_cast<uint8_t>(sum)) << b;
        }
    }
}

TEST(Checksum, AppendedBytesInWireOrder) {
    EXPECT_EQ(ChecksumBytes(Checksum::Modbus, Bytes({1, 3, 0, 0, 0, 1})), Bytes({0x84, 0x0A}));
    EXPECT_EQ(ChecksumBytes(Checksum::Modbus, kCheck), Bytes({0x37, 0x4B}));
    EXPECT_EQ(ChecksumBytes(Checksum::Xmodem, kCheck), Bytes({0x31, 0xC3}));
    EXPECT_EQ(ChecksumBytes(Checksum::Crc32, kCheck), Bytes({0x26, 0x39, 0xF4, 0xCB}));
    EXPECT_EQ(ChecksumBytes(Checksum::Sum8, kCheck), Bytes({0xDD}));
    EXPECT_EQ(ChecksumBytes(Checksum::Xor8, kCheck), Bytes({0x31}));
    EXPECT_EQ(ChecksumBytes(Checksum::None, kCheck), "");
    for (size_t i = 0; i < kChecksumCount; ++i) {
        const auto kind = static_cast<Checksum>(i);
        EXPECT_EQ(ChecksumBytes(kind, kCheck).size(), ChecksumSize(kind));
    }
}

TEST(Checksum, FileNamesAndListIndexes) {
    const char* names[] = {"none", "modbus", "xmodem", "crc32", "sum8", "xor8"};
    for (size_t i = 0; i < kChecksumCount; ++i) {
        const auto kind = static_cast<Checksum>(i);
        EXPECT_STREQ(ChecksumFileName(kind), names[i]);
        Checksum back = Checksum::Xor8;
        ASSERT_TRUE(ChecksumFromFileName(names[i], &back));
        EXPECT_EQ(back, kind);
        Checksum at = Checksum::None;
        ASSERT_TRUE(ChecksumFromIndex(static_cast<int>(i), &at));
        EXPECT_EQ(at, kind);
    }
    Checksum untouched = Checksum::Crc32;
    for (const char* bad : {"", "Modbus", "crc16", "none ", "sum"}) EXPECT_FALSE(ChecksumFromFileName(bad, &untouched));
    EXPECT_FALSE(ChecksumFromIndex(-1, &untouched));
    EXPECT_FALSE(ChecksumFromIndex(6, &untouched));
    EXPECT_EQ(untouched, Checksum::Crc32);
}
