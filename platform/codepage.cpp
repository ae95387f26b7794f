// Lead-byte tables and the character-safe cut (see codepage.h).
#include "platform/codepage.h"

namespace platform {

LeadBytes LeadBytes::Range(unsigned char first, unsigned char last) {
    LeadBytes t;
    for (unsigned b = first; b <= last; ++b) t.lead_[b] = true;
    return t;
}

bool LeadBytes::Any() const {
    for (bool b : lead_)
        if (b) return true;
    return false;
}

size_t WholeCharsPrefix(const char* bytes, size_t length, size_t maxBytes, const LeadBytes& lead) {
    size_t end = 0;
    while (end < length) {
        const size_t width = (lead.IsLead(static_cast<unsigned char>(bytes[end])) && end + 1 < length) ? 2 : 1;
        if (end + width > maxBytes) break;
        end += width;
    }
    return end;
}

std::string CutToWholeChars(std::string_view bytes, size_t maxBytes, const LeadBytes& lead) {
    return std::string(bytes.substr(0, WholeCharsPrefix(bytes.data(), bytes.size(), maxBytes, lead)));
}

}  // namespace platform
