// Small text helpers of modcfg's glue: the UTF-8 texts of the cores as
// Unicode for the controls, the text of the current language, and the
// lead-byte test of the system's ANSI code page for cutting record text on
// character boundaries.
#pragma once
#include <cstdint>
#include <string>

#include "modcfg/config/ui_text.h"

namespace modcfg {

// UTF-8 (the core's texts) to UTF-16.
std::wstring Wide(const char* utf8);

// The text of the current language, for the controls.
inline std::wstring UiWide(const TextPair& text) { return Wide(UiText(text)); }

// True when `b` is the first byte of a double-byte character of the system
// ANSI code page.
bool AnsiLeadByte(std::uint8_t b);

}  // namespace modcfg
