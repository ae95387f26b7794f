// Reading an unsigned decimal number out of a field's text, as the data
// exchange of number fields does. Platform-free, so it is unit-tested natively.
#pragma once
#include <cstdint>
#include <string>

namespace dlgkit {

// Parses `text` as an unsigned decimal number of at most 32 bits: optional
// blanks (space, tab) around one or more digits and nothing else. Returns
// false (and leaves `value` alone) for an empty text, a sign, any other
// character or a number above 4294967295.
template <class CharT>
bool ParseUnsignedDecimal(const std::basic_string<CharT>& text, uint32_t& value) {
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](CharT c) { return c == CharT(' ') || c == CharT('\t'); };
    while (i < n && blank(text[i])) ++i;
    uint64_t v = 0;
    size_t digits = 0;
    while (i < n && text[i] >= CharT('0') && text[i] <= CharT('9')) {
        v = v * 10 + static_cast<uint64_t>(text[i] - CharT('0'));
        if (v > 0xFFFFFFFFull) return false;
        ++i;
        ++digits;
    }
    while (i < n && blank(text[i])) ++i;
    if (digits == 0 || i != n) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace dlgkit
