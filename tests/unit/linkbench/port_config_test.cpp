// What opening a port writes into the port configuration: only baud rate,
// byte size, parity, stop bits and the XON/XOFF limits change.
#include "linkbench/serial/port_config.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// A configuration record shaped like the platform's: the fields opening
// changes, surrounded by flag words and special characters that must keep
// the driver's values.
struct FakePortConfig {
    uint32_t DCBlength;
    uint32_t BaudRate;
    uint32_t flags;  // binary mode, parity check, flow control, DTR/RTS control ...
    uint16_t wReserved;
    uint16_t XonLim;
    uint16_t XoffLim;
    uint8_t ByteSize;
    uint8_t Parity;
    uint8_t StopBits;
    char XonChar, XoffChar, ErrorChar, EofChar, EvtChar;
    uint16_t wReserved1;
};

TEST(ApplySerialSettings, SetsTheSixFieldsAndKeepsEveryOtherByte) {
    FakePortConfig read;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&read);
    for (size_t i = 0; i < sizeof read; ++i) bytes[i] = static_cast<unsigned char>(0xA5 ^ (i * 37));
    FakePortConfig written = read;
    SerialSettings s;
    s.baudRate = 43000;
    s.dataBits = 7;
    s.parity = 4;
    s.stopBits = 1;
    ApplySerialSettings(written, s);

    EXPECT_EQ(written.BaudRate, 43000u);
    EXPECT_EQ(written.ByteSize, 7);
    EXPECT_EQ(written.Parity, 4);
    EXPECT_EQ(written.StopBits, 1);
    EXPECT_EQ(written.XonLim, 1024);
    EXPECT_EQ(written.XoffLim, 1024);

    // Blank out the six changed fields in both; the rest must be identical.
    auto blank = [](FakePortConfig& c) {
        c.BaudRate = 0;
        c.XonLim = c.XoffLim = 0;
        c.ByteSize = c.Parity = c.StopBits = 0;
    };
    blank(read);
    blank(written);
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
}

TEST(SerialPortOpenValues, QueuesTimeoutsAndDevicePath) {
    EXPECT_EQ(kSerialQueueBytes, 1024u);
    const SerialTimeouts t;
    EXPECT_EQ(t.readInterval, 1000u);
    EXPECT_EQ(t.readTotalMultiplier, 500u);
    EXPECT_EQ(t.readTotalConstant, 5000u);
    EXPECT_EQ(t.writeTotalMultiplier, 5000u);
    EXPECT_EQ(t.writeTotalConstant, 0u);
    EXPECT_EQ(SerialDevicePath("COM3"), "\\\\.\\COM3");
    EXPECT_EQ(SerialDevicePath("COM12"), std::string("\\\\.\\COM12"));
    EXPECT_EQ(SerialDevicePath("CNCA0").substr(0, 4), std::string("\\\\.\\"));
}

}  // namespace
