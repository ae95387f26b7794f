// The serial pane's settings lists (baud rate, data bits, stop bits, parity)
// and how their selections become the settings a port is opened with.
// Pure tables; the glue fills the drop-down lists from them and reads the
// selected indexes back.
#pragma once
#include <cstddef>
#include <cstdint>

// What a port is configured with. Parity and stop bits are the platform's
// codes (NOPARITY 0 .. SPACEPARITY 4; ONESTOPBIT 0, ONE5STOPBITS 1,
// TWOSTOPBITS 2), which equal the list indexes.
struct SerialSettings {
    uint32_t baudRate = 0;  // bits per second
    uint8_t dataBits = 0;   // 5 to 8
    uint8_t parity = 0;     // 0 to 4
    uint8_t stopBits = 0;   // 0 to 2
};

// A settings list: its entries in list order and the entry selected at start.
struct SettingsList {
    const char* const* entries;
    size_t count;
    int defaultIndex;
};

extern const SettingsList kBaudList;      // 14 entries, "115200" selected
extern const SettingsList kDataBitsList;  // "5 bit" .. "8 bit", "8 bit" selected
extern const SettingsList kStopBitsList;  // "1 bit", "1.5 bit", "2 bit", "1 bit" selected
extern const SettingsList kParityList;    // "NONE" .. "SPACE", "NONE" selected

// The settings for the selected entries: the baud rate is the selected baud
// entry's text read as a decimal number (leading digits; none gives 0),
// data bits are dataBitsIndex + 5, parity and stop bits are their indexes.
SerialSettings SerialSettingsFrom(const char* baudText, int dataBitsIndex, int parityIndex, int stopBitsIndex);
