// The text of the status line: the language prefix (ConfigTexts::kStatusPrefix)
// followed directly by the formatted message, at most kStatusByteLimit bytes in the system's ANSI code
// page, cut before a character that would not fit whole.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

constexpr size_t kStatusByteLimit = 499;

// Byte length in the ANSI code page of the characters [text, text + count);
// count is 1, or 2 for a UTF-16 surrogate pair.
using AnsiLengthFn = std::function<size_t(const wchar_t* text, size_t count)>;

// Number of leading wide units of `text` whose characters fit in `limit`
// bytes, never splitting a character (nor a surrogate pair).
size_t FitAnsiBytes(const std::wstring& text, size_t limit, const AnsiLengthFn& bytesOf);

// Prefix + message, cut to the byte limit.
std::wstring BuildStatusText(const std::wstring& prefix, const std::wstring& message, const AnsiLengthFn& bytesOf);
