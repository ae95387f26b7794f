// Text measure of modcfg's glue: the ANSI code-page bytes of wide text, as the
// status line counts them. (Record text is cut on
// character boundaries with platform::CutToWholeChars; the texts of the
// interface language come from platform/ui_text_win.h.)
#pragma once
#include <cstddef>

namespace modcfg {

// Number of ANSI code-page bytes that the wide characters
// [text, text + count) take, as the status line measures them (a text the
// system cannot convert counts a byte a unit).
std::size_t AnsiByteLength(const wchar_t* text, std::size_t count);

}  // namespace modcfg
