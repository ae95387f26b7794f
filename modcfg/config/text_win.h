// Small text helpers of the configuration glue: the UTF-8 texts of the core
// tables as Unicode for the controls, and the lead-byte test of the system's
// ANSI code page for cutting record text on character boundaries.
#pragma once
#include <cstdint>
#include <string>

namespace modcfg {

// UTF-8 (the core's texts) to UTF-16.
std::wstring Wide(const char* utf8);

// True when `b` is the first byte of a double-byte character of the system
// ANSI code page.
bool AnsiLeadByte(std::uint8_t b);

}  // namespace modcfg
