// Small text helpers of modcfg's glue: the UTF-8 texts of the cores as
// Unicode for the controls, and the text of the current language. (Record
// text is cut on character boundaries with platform::CutToWholeChars.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "modcfg/config/ui_text.h"

namespace modcfg {

// UTF-8 (the core's texts) to UTF-16.
std::wstring Wide(const char* utf8);

// Number of ANSI code-page bytes that the wide characters
// [text, text + count) take, as the status line measures them (a text the
// system cannot convert counts a byte a unit).
std::size_t AnsiByteLength(const wchar_t* text, std::size_t count);

// The text of the current language, for the controls.
inline std::wstring UiWide(const TextPair& text) { return Wide(UiText(text)); }

}  // namespace modcfg
