// The chosen local adapter (`LocalAdapter`) and the texts of the adapter
// selector, built from what the system's adapter list reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "modcfg/wire/config_packet.h"

struct LocalAdapter {
    char address[16] = {};     // first IPv4 address, dotted text, at most 15 characters
    modcfg::MacAddress mac{};  // hardware address, first octet first
};

// Size of the buffer an entry text is built in (at most 127 bytes of text).
constexpr size_t kAdapterEntryBuffer = 128;

// Whether a byte starts a double-byte character in the ANSI code page.
using LeadByteFn = std::function<bool(unsigned char)>;

// The selector entry "%d.%s" for adapter `number` (counted from 1) with its
// description (ANSI bytes), cut to 127 bytes without splitting a
// double-byte character.
std::string AdapterEntryText(int number, const char* description, const LeadByteFn& isLeadByte);

// The LocalAdapter of an adapter: its first IPv4 address text (at most 15
// characters taken) and its hardware address; an address shorter than 6
// bytes is padded with zeros, a longer one cut to its first 6.
LocalAdapter MakeLocalAdapter(const char* ipAddress, const uint8_t* hardware, size_t hardwareLength);
