// Settings lists of the serial pane and the settings their selections give.
#include "linkbench/serial/serial_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the pointer-and-count list into strings, so that the comparisons below go by content and
// not by pointer.
std::vector<std::string> Entries(const SettingsList& l) {
    return std::vector<std::string>(l.entries, l.entries + l.count);
}

TEST(SerialSettingsLists, EntriesInListOrderWithTheirDefaults) {
    EXPECT_EQ(Entries(kBaudList),
              (std::vector<std::string>{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000",
                                        "56000", "57600", "115200", "128000", "256000"}));
    // The default is checked through its text, so an entry inserted into the list without moving
    // defaultIndex shows up here; "115200" is at index 11.
    EXPECT_EQ(std::string(kBaudList.entries[kBaudList.defaultIndex]), "115200");
    EXPECT_EQ(Entries(kDataBitsList), (std::vector<std::string>{"5 bit", "6 bit", "7 bit", "8 bit"}));
    EXPECT_EQ(std::string(kDataBitsList.entries[kDataBitsList.defaultIndex]), "8 bit");
    EXPECT_EQ(Entries(kStopBitsList), (std::vector<std::string>{"1 bit", "1.5 bit", "2 bit"}));
    EXPECT_EQ(std::string(kStopBitsList.entries[kStopBitsList.defaultIndex]), "1 bit");
    EXPECT_EQ(Entries(kParityList), (std::vector<std::string>{"NONE", "ODD", "EVEN", "MARK", "SPACE"}));
    EXPECT_EQ(std::string(kParityList.entries[kParityList.defaultIndex]), "NONE");
}

TEST(SerialSettingsFrom, DefaultsGive115200EightNoneOne) {
    // The baud rate goes in as the entry's text, the other three as list indexes. Data bits index
    // 3 becomes 8, while parity and stop bits keep their index 0.
    const SerialSettings s = SerialSettingsFrom(kBaudList.entries[kBaudList.defaultIndex], kDataBitsList.defaultIndex,
                                                kParityList.defaultIndex, kStopBitsList.defaultIndex);
    EXPECT_EQ(s.baudRate, 115200u);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, 0);
    // This is a code and not a number of bits: 0 stands for the "1 bit" entry, 1 for "1.5 bit" and
    // 2 for "2 bit".
    EXPECT_EQ(s.stopBits, 0);
}

TEST(SerialSettingsFrom, EverySelectionMapsToItsValue) {
    // Every baud entry reads as its own number.
    for (size_t i = 0; i < kBaudList.count; ++i)
        EXPECT_EQ(SerialSettingsFrom(kBaudList.entries[i], 3, 0, 0).baudRate,
                  static_cast<uint32_t>(std::stoul(kBaudList.entries[i])))
            << kBaudList.entries[i];
    // The first three numbers are selections, the last three the expected values. Data bits are
    // the index plus 5, parity and stop bits the index itself: {2, 4, 0} gives 7 data bits, parity
    // 4 and stop code 0.
    struct Case {
        int data, parity, stop;
        int wantData, wantParity, wantStop;
    } cases[] = {
        {0, 0, 0, 5, 0, 0}, {1, 1, 1, 6, 1, 1},
        {2, 2, 2, 7, 2, 2}, {3, 3, 1, 8, 3, 1},  // 1.5 stop bits with 8 data bits is allowed here; the driver decides
        {2, 4, 0, 7, 4, 0},                      // "7 bit", "SPACE"
    };
    for (const Case& c : cases) {
        const SerialSettings s = SerialSettingsFrom("9600", c.data, c.parity, c.stop);
        EXPECT_EQ(s.dataBits, c.wantData);
        EXPECT_EQ(s.parity, c.wantParity);
        EXPECT_EQ(s.stopBits, c.wantStop);
        EXPECT_EQ(s.baudRate, 9600u);
    }
}

TEST(SerialSettingsFrom, BaudTextReadAsLeadingDigits) {
    EXPECT_EQ(SerialSettingsFrom("256000", 3, 0, 0).baudRate, 256000u);
    // The trailing blank ends the number and does not spoil it.
    EXPECT_EQ(SerialSettingsFrom("43000 ", 3, 0, 0).baudRate, 43000u);
    // Text without digits gives 0, and so does a null pointer; neither falls back to the default
    // rate.
    EXPECT_EQ(SerialSettingsFrom("", 3, 0, 0).baudRate, 0u);
    EXPECT_EQ(SerialSettingsFrom(nullptr, 3, 0, 0).baudRate, 0u);
}

}  // namespace
