// The local adapters of the network pane: the table of up to 8 adapters in
// the order the system lists them, and the text that shows the chosen
// adapter's address and MAC (each list entry is platform's numbered entry). Texts are bytes of the
// system code page, as the system reports them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct AdapterEntry {
    std::string description;  // at most 131 characters
    std::string address;      // first IPv4 address, dotted, at most 15 characters
    uint8_t mac[6] = {};
};

// Up to kMax entries; entry n belongs to entry n of the adapter list. Further
// adapters are not taken (and not listed), so the list and the table always
// match and nothing is written past the table.
class AdapterTable {
public:
    static constexpr size_t kMax = 8;
    static constexpr size_t kDescriptionChars = 131;
    static constexpr size_t kAddressChars = 15;

    void Clear() { count_ = 0; }
    // Adds an entry (texts cut to their field sizes); false when full.
    bool Add(const char* description, const char* address, const uint8_t* mac, size_t macLength);
    size_t Count() const { return count_; }
    const AdapterEntry* At(size_t index) const { return index < count_ ? &entries_[index] : nullptr; }

private:
    AdapterEntry entries_[kMax];
    size_t count_ = 0;
};

// "IP:%s MAC:" with the address, then the six MAC bytes as "%02X-" without
// the final hyphen: IP:192.168.1.10 MAC:00-1A-2B-3C-4D-5E.
std::string AdapterInfoText(const std::string& address, const uint8_t mac[6]);

// Reads a dotted IPv4 address "a.b.c.d" (each part 0 to 255) into its four
// bytes, first octet first; false when the text is not such an address.
bool ParseDottedIPv4(const std::string& text, uint8_t out[4]);
