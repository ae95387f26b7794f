// LocalAdapter and selector entries (see adapter_entry.h).
#include "modcfg/app/adapter_entry.h"

#include <cstdio>
#include <cstring>

std::string AdapterEntryText(int number, const char* description, const LeadByteFn& isLeadByte) {
    std::string text = std::to_string(number) + ".";
    if (description) text += description;
    const size_t limit = kAdapterEntryBuffer - 1;
    if (text.size() <= limit) return text;
    // Walk whole characters so the cut never leaves half of one.
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = (isLeadByte && isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    text.resize(i);
    return text;
}

LocalAdapter MakeLocalAdapter(const char* ipAddress, const uint8_t* hardware, size_t hardwareLength) {
    LocalAdapter a;
    if (ipAddress) {
        // Stops at 15 characters, so the zero-filled array keeps its terminator.
        size_t n = 0;
        while (n < sizeof(a.address) - 1 && ipAddress[n] != '\0') ++n;
        std::memcpy(a.address, ipAddress, n);
    }
    if (hardware) std::memcpy(a.mac, hardware, hardwareLength < sizeof(a.mac) ? hardwareLength : sizeof(a.mac));
    return a;
}
