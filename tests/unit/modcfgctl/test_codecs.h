// Small helpers of the core tests: a code page that holds ASCII only (so a
// test of a core shows what happens to text a code page cannot hold, without
// a platform), and IPv4 addresses from their dotted text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "modcfgctl/provision_rules.h"
#include "modcfgctl/record_fields.h"
#include "modcfgctl/text_codec.h"

namespace modcfgctl_test {

struct Ascii : modcfgctl::TextCodec {
    unsigned CodePage() const override { return 20127; }
    bool Encode(std::string_view u, std::string* b) const override {
        for (char c : u)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        *b = std::string(u);
        return true;
    }
    bool Decode(std::string_view b, std::string* u) const override { return Encode(b, u); }
};

inline std::uint32_t Ip(const char* text) {
    modcfg::Ipv4Bytes b{};
    EXPECT_TRUE(modcfgctl::ParseDottedAddress(text, &b)) << text;
    return modcfgctl::AddressValue(b.data());
}

}  // namespace modcfgctl_test
