// Code-page text without the platform: which bytes start a double-byte
// character, and the character-safe cut ("at most N bytes without splitting a
// double-byte character"). The Win32 side (codepage_win.h) measures the lead
// bytes of a real code page and converts between its bytes and UTF-16.
//
// Text here is bytes of a code page held in std::string (or a pointer and a
// length); a double-byte code page such as GBK marks the first byte of each
// two-byte character as a lead byte. Every function may be called from any
// thread: nothing here holds state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The lead bytes of one code page: a table of 256 flags. A default-made
// table has none (single-byte text, or UTF-8, whose characters the cut
// treats byte by byte).
class LeadBytes {
public:
    LeadBytes() = default;
    // Every byte from first to last (inclusive) is a lead byte; GBK's are
    // 0x81 to 0xFE.
    static LeadBytes Range(unsigned char first, unsigned char last);

    void Set(unsigned char b, bool lead) { lead_[b] = lead; }
    // True when b starts a two-byte character.
    bool IsLead(unsigned char b) const { return lead_[b]; }
    bool operator()(unsigned char b) const { return lead_[b]; }
    // True when the code page has any lead byte at all.
    bool Any() const;

private:
    bool lead_[256] = {};
};

// Length of the longest prefix of `bytes` (length `length`, starting on a
// character boundary) that holds at most `maxBytes` bytes and ends on a
// character boundary: a two-byte character that would straddle the limit is
// left out whole. A lead byte in the last position counts as a character of
// its own (there is no second byte to pair it with).
size_t WholeCharsPrefix(const char* bytes, size_t length, size_t maxBytes, const LeadBytes& lead);

// The same cut as a string: `bytes` cut to at most `maxBytes` bytes without
// splitting a two-byte character.
std::string CutToWholeChars(std::string_view bytes, size_t maxBytes, const LeadBytes& lead);

}  // namespace platform
