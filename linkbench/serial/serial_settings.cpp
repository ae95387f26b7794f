// Settings lists of the serial pane (see serial_settings.h).
#include "linkbench/serial/serial_settings.h"

namespace {

// Holds the texts offered for each setting and turns a selection back into port settings. Order
// matters: except for the baud rate, which is parsed from its text, the index itself becomes the
// value, so inserting or moving an entry changes what is configured.
const char* const kBaud[] = {"300",   "600",   "1200",  "2400",  "4800",   "9600",   "19200",
                             "38400", "43000", "56000", "57600", "115200", "128000", "256000"};
const char* const kDataBits[] = {"5 bit", "6 bit", "7 bit", "8 bit"};
const char* const kStopBits[] = {"1 bit", "1.5 bit", "2 bit"};
const char* const kParity[] = {"NONE", "ODD", "EVEN", "MARK", "SPACE"};

template <size_t N>
constexpr SettingsList List(const char* const (&entries)[N], int defaultIndex) {
    return SettingsList{entries, N, defaultIndex};
}

}  // namespace

// Index 11 counts from 0 and lands on "115200"; adding a rate before it shifts the default.
const SettingsList kBaudList = List(kBaud, 11);
const SettingsList kDataBitsList = List(kDataBits, 3);
const SettingsList kStopBitsList = List(kStopBits, 0);
const SettingsList kParityList = List(kParity, 0);

SerialSettings SerialSettingsFrom(const char* baudText, int dataBitsIndex, int parityIndex, int stopBitsIndex) {
    SerialSettings s;
    uint32_t baud = 0;
    for (const char* p = baudText; p && *p >= '0' && *p <= '9'; ++p) baud = baud * 10 + static_cast<uint32_t>(*p - '0');
    s.baudRate = baud;
    // Index 0, "5 bit", gives 5 and index 3 gives 8.
    s.dataBits = static_cast<uint8_t>(dataBitsIndex + 5);
    s.parity = static_cast<uint8_t>(parityIndex);
    s.stopBits = static_cast<uint8_t>(stopBitsIndex);
    return s;
}
