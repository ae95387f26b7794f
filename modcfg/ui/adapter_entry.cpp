// LocalAdapter and selector entries (see adapter_entry.h).
#include "modcfg/ui/adapter_entry.h"

#include <cstdio>
#include <cstring>

#include "platform/adapters.h"

std::string AdapterEntryText(int number, const char* description, const LeadByteFn& isLeadByte) {
    platform::LeadBytes lead;
    if (isLeadByte)
        for (unsigned b = 0; b < 256; ++b)
            lead.Set(static_cast<unsigned char>(b), isLeadByte(static_cast<unsigned char>(b)));
    return platform::NumberedAdapterEntry(number, description ? description : "", lead);
}

LocalAdapter MakeLocalAdapter(const char* ipAddress, const uint8_t* hardware, size_t hardwareLength) {
    LocalAdapter a;
    if (ipAddress) {
        size_t n = 0;
        while (n < sizeof(a.address) - 1 && ipAddress[n] != '\0') ++n;
        std::memcpy(a.address, ipAddress, n);
    }
    if (hardware) std::memcpy(a.mac.data(), hardware, hardwareLength < a.mac.size() ? hardwareLength : a.mac.size());
    return a;
}
