// Local network adapters without the platform: what the system reports of
// each adapter, and the numbered entry text that the adapter lists of both
// programs show. The Win32 side (adapters_win.h) asks the system.
//
// Texts are bytes of the system's ANSI code page, as the system reports them.
// Nothing here holds state; any thread may call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/codepage.h"

namespace platform {

// One adapter as the system lists it.
struct AdapterInfo {
    std::string name;         // the system's adapter name
    std::string description;  // the readable description
    std::string address;      // first IPv4 address, dotted ("0.0.0.0" when none)
    std::string mask;         // its mask, dotted
    uint8_t mac[8] = {};      // hardware address, first octet first
    size_t macLength = 0;     // bytes of mac in use (at most 8)
};

// Bytes of an adapter list entry at most: the entry is built in a 128-byte
// field with its terminator.
constexpr size_t kAdapterEntryMaxBytes = 127;

// The adapter list entry "%d.%s": the number (counted from 1), a dot and the
// description, cut to 127 bytes without splitting a two-byte character.
std::string NumberedAdapterEntry(int number, const std::string& description, const LeadBytes& lead);

}  // namespace platform
