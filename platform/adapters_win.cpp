// The system's adapter list (see adapters_win.h).
#include "platform/adapters_win.h"

#include <cstring>

namespace platform {

namespace {

// A fixed-size text field of the system's record, up to its terminator.
template <size_t N>
std::string Field(const char (&text)[N]) {
    size_t n = 0;
    while (n < N && text[n] != '\0') ++n;
    return std::string(text, n);
}

}  // namespace

bool ListAdapters(std::vector<AdapterInfo>& out, AdapterQuery query) {
    out.clear();
    ULONG size = sizeof(IP_ADAPTER_INFO);
    // Held as 8-byte units for the records' alignment.
    std::vector<unsigned long long> buffer;
    ULONG r = ERROR_BUFFER_OVERFLOW;
    for (int tries = 0; tries < kAdapterQueryTries && r == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.assign((size + 7) / 8 + 1, 0);
        ULONG room = static_cast<ULONG>(buffer.size() * 8);
        r = query(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &room);
        // On overflow the system names the size it needs.
        if (r == ERROR_BUFFER_OVERFLOW) size = room > size ? room : size + sizeof(IP_ADAPTER_INFO);
    }
    if (r != NO_ERROR) return false;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); a; a = a->Next) {
        AdapterInfo info;
        info.name = Field(a->AdapterName);
        info.description = Field(a->Description);
        info.address = Field(a->IpAddressList.IpAddress.String);
        info.mask = Field(a->IpAddressList.IpMask.String);
        info.macLength = a->AddressLength < sizeof info.mac ? a->AddressLength : sizeof info.mac;
        std::memcpy(info.mac, a->Address, info.macLength);
        out.push_back(info);
    }
    return true;
}

}  // namespace platform
