// Adapter table and texts (see adapters.h).
#include "linkbench/net/adapters.h"

#include <cstdio>

namespace {

// A null text gives an empty string. The limit is tested before the character, so text[max] is
// never read and a longer text needs no terminator within max.
std::string Cut(const char* text, size_t max) {
    if (!text) return std::string();
    size_t n = 0;
    while (n < max && text[n] != '\0') ++n;
    return std::string(text, n);
}

}  // namespace

bool AdapterTable::Add(const char* description, const char* address, const uint8_t* mac, size_t macLength) {
    if (count_ >= kMax) return false;
    AdapterEntry& e = entries_[count_];
    e.description = Cut(description, kDescriptionChars);
    e.address = Cut(address, kAddressChars);
    // Every byte is written because Clear() leaves old entries in place: a 4-byte MAC gets two
    // trailing zeros, and bytes past the sixth are dropped.
    for (size_t i = 0; i < 6; ++i) e.mac[i] = (mac && i < macLength) ? mac[i] : 0;
    ++count_;
    return true;
}

std::string AdapterInfoText(const std::string& address, const uint8_t mac[6]) {
    std::string text = "IP:" + address + " MAC:";
    char part[4];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(part, sizeof part, "%02X-", mac[i]);
        text += part;
    }
    text.pop_back();  // the final hyphen
    return text;
}

bool ParseDottedIPv4(const std::string& text, uint8_t out[4]) {
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        int value = 0;
        size_t digits = 0;
        // Stopping at four digits keeps value at 9999 or less, so a long run cannot overflow it;
        // "0001" then fails on its digit count.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + (text[pos++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        out[part] = static_cast<uint8_t>(value);
    }
    return pos == text.size();
}
