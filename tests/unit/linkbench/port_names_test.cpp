// Which names a port scan lists and when it shows the placeholder.
#include "linkbench/serial/port_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/linkbench/english_ui.h"

namespace {

using Names = std::vector<std::string>;

TEST(PortNameFromValue, StopsAtTheFirstZeroOrTheEndOfTheValue) {
    // The size 9 spans the whole literal, "COM3", a zero and "junk", so the cut after "COM3" comes
    // from the zero and not from the length.
    EXPECT_EQ(PortNameFromValue("COM3\0junk", 9), "COM3");
    EXPECT_EQ(PortNameFromValue("COM4", 4), "COM4");  // unterminated value
    // The zero comes first, so the name is empty although four more characters lie within the
    // size.
    EXPECT_EQ(PortNameFromValue("\0COM5", 5), "");
    EXPECT_EQ(PortNameFromValue(nullptr, 4), "");
    // Longer than a 24-byte field: kept whole.
    const std::string longName = "USB-SERIAL-CONVERTER-PORT-17";
    // The size includes the terminator, 29 bytes for a 28-character name, and the result must
    // still not contain the zero.
    EXPECT_EQ(PortNameFromValue(longName.c_str(), longName.size() + 1), longName);
}

TEST(ComNamesFromDeviceList, KeepsComNamesInListedOrder) {
    const char list[] = "LPT1\0COM7\0C:\0COM1\0com12\0COM\0COMX\0COM3a\0NUL\0COM8\0\0";
    // A name passes when "COM" in either case is followed by digits up to its end: "COM" lacks the
    // digits, while "COMX" and "COM3a" contain a letter after the prefix.
    EXPECT_EQ(ComNamesFromDeviceList(list, sizeof list), (Names{"COM7", "COM1", "com12", "COM8"}));
}

TEST(ComNamesFromDeviceList, EndsAtAnEmptyNameOrTheBufferEnd) {
    const char list[] = "COM2\0\0COM9\0";
    EXPECT_EQ(ComNamesFromDeviceList(list, sizeof list), (Names{"COM2"}));
    // A braced char array gets no implicit terminator, so the buffer ends right after the '5'.
    const char cut[] = {'C', 'O', 'M', '4', '\0', 'C', 'O', 'M', '5'};  // last name unterminated
    EXPECT_EQ(ComNamesFromDeviceList(cut, sizeof cut), (Names{"COM4", "COM5"}));
    EXPECT_TRUE(ComNamesFromDeviceList("", 0).empty());
    EXPECT_TRUE(ComNamesFromDeviceList(nullptr, 10).empty());
}

TEST(BuildPortList, SetupNamesComeFirstAndHideTheDeviceList) {
    const PortList l = BuildPortList({"COM3", "", "COM4"}, {"COM1", "COM7"});
    EXPECT_EQ(l.entries, (Names{"COM3", "COM4"}));
    EXPECT_TRUE(l.portsListed);
}

TEST(BuildPortList, DeviceListUsedWhenSetupFindsNothing) {
    // A setup result made up of empty names must count as nothing found, just like an empty list.
    for (const Names& setup : {Names{}, Names{"", ""}}) {
        const PortList l = BuildPortList(setup, {"COM7", "COM8"});
        EXPECT_EQ(l.entries, (Names{"COM7", "COM8"}));
        EXPECT_TRUE(l.portsListed);
    }
}

TEST(BuildPortList, PlaceholderAloneWhenNothingIsFound) {
    const PortList l = BuildPortList({""}, {});
    EXPECT_EQ(l.entries, (Names{"无设备"}));
    EXPECT_FALSE(l.portsListed);
}

TEST(BuildPortList, PlaceholderInEnglish) {
    EnglishUi english;
    const PortList l = BuildPortList({}, {});
    EXPECT_EQ(l.entries, (Names{"No ports"}));
    EXPECT_FALSE(l.portsListed);
}

}  // namespace
