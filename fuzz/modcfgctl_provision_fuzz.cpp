// Fuzzes what modcfgctl reads from outside for `provision` and writes for
// scripts: provisioning logs (any bytes are read or refused, never crash;
// a log's own lines read back as written), the escaped line form (it always
// reads back to its text and holds no line break), JSON strings (always
// valid UTF-8 with no raw control character), name patterns and pools.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "modcfgctl/json_writer.h"
#include "modcfgctl/output.h"
#include "modcfgctl/provision_rules.h"

using namespace modcfgctl;

namespace {

struct Latin1 : TextCodec {
    unsigned CodePage() const override { return 28591; }
    bool Encode(std::string_view u, std::string* b) const override {
        b->clear();
        for (std::size_t i = 0; i < u.size();) {
            char32_t cp = 0;
            const std::size_t n = NextUtf8(u, i, &cp);
            if (n == 0 || cp > 0xFF) return false;
            b->push_back(static_cast<char>(cp));
            i += n;
        }
        return true;
    }
    bool Decode(std::string_view b, std::string* u) const override {
        u->clear();
        for (char c : b) {
            const auto v = static_cast<unsigned char>(c);
            if (v >= 0x80 && v < 0xA0) return false;  // undecodable, as a code page's gaps
            if (v < 0x80) {
                u->push_back(c);
            } else {
                u->push_back(static_cast<char>(0xC0 | (v >> 6)));
                u->push_back(static_cast<char>(0x80 | (v & 0x3F)));
            }
        }
        return true;
    }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = NextUtf8(s, i, &cp);
        if (n == 0 || cp < 0x20) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The escaped line form.
    const std::string line = EscapeLine(text);
    Check(line.find_first_of("\n\r") == std::string::npos);
    std::string back;
    Check(UnescapeLine(line, &back) && back == text);
    Latin1 codec;
    Check(LineText(codec, text).find_first_of("\n\r") == std::string::npos);

    // JSON strings.
    Check(ValidUtf8(JsonQuoted(text)));

    // A log: read or refused; what a log line says reads back.
    ProvisionHistory h;
    std::string why;
    if (ParseLog(text, &h, &why)) {
        Check(h.done.size() + h.assigned.size() <= h.lines);
        for (const auto& [mac, a] : h.assigned) Check(h.addresses.count(a.address) != 0);
    }
    if (size >= 10) {
        LogLine l;
        for (int i = 0; i < 6; ++i) l.mac[i] = data[i];
        l.result = static_cast<ProvisionResult>(data[6] % 3);
        l.address = AddressText(static_cast<std::uint32_t>(data[7]) << 24 | data[8] << 8 | data[9]);
        l.time = "t";
        l.name = EscapeLine(text.substr(10, 20));
        l.detail = text.substr(10);
        ProvisionHistory one;
        Check(ParseLog(FormatLogLine(l), &one, &why));
        Check(one.lines == 1 && !one.cutLine);
        Check((l.result == ProvisionResult::Failed) == (one.done.count(l.mac) == 0));
        if (l.result == ProvisionResult::Failed) Check(one.assigned.at(l.mac).name == text.substr(10, 20));
    }

    // Name patterns and pools.
    NamePattern pattern;
    if (pattern.Parse(text, &why)) {
        std::size_t longest = 0;
        const modcfg::MacAddress mac{};
        if (pattern.LongestName(codec, 12345, &longest, &why)) {
            std::string encoded;
            Check(codec.Encode(pattern.Format(12345, mac), &encoded) && encoded.size() <= longest);
        }
    }
    AddressPool pool;
    if (ParsePool(text, &pool, &why)) {
        Check(pool.first <= pool.last);
        modcfg::DeviceConfig templ;
        for (std::size_t i = 0; i < 8 && i < size; ++i) templ[36 + i] = data[i];
        PoolCheckError(pool, templ, 0x0A000001u);
    }
    return 0;
}
