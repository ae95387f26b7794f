// JSON strings and text tables (see output.h).
#include "modcfgctl/output.h"

#include <cstdio>

namespace modcfgctl {

// Turns UTF-8 text into output, as a quoted JSON string or as lines of aligned columns. JsonString
// works byte by byte, while FormatTable measures cells with DisplayWidth, which decodes the
// characters. Padding by byte count would push columns out of line after non-ASCII text.
std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20) {
                char e[8];
                std::snprintf(e, sizeof e, "\\u%04X", b);
                out += e;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

std::size_t DisplayWidth(std::string_view s) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = b;
        std::size_t n = 1;
        // The lead byte gives the length and the top bits: E4 B8 AD starts with 4 and ends as
        // 0x4E2D, a wide character of two columns.
        if (b >= 0xF0) {
            n = 4;
            cp = b & 0x07;
        } else if (b >= 0xE0) {
            n = 3;
            cp = b & 0x0F;
        } else if (b >= 0xC0) {
            n = 2;
            cp = b & 0x1F;
        }
        // The bound stops at the end of the text when the last character is cut short.
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                          (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                          (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                          (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

std::string FormatTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& r : rows)
        for (std::size_t c = 0; c < r.size(); ++c) {
            // Rows may differ in length; the list of widths grows to the longest.
            if (widths.size() <= c) widths.push_back(0);
            if (DisplayWidth(r[c]) > widths[c]) widths[c] = DisplayWidth(r[c]);
        }
    std::string out;
    for (const auto& r : rows) {
        std::string line;
        for (std::size_t c = 0; c < r.size(); ++c) {
            line += r[c];
            // The width is the column's maximum, so the subtraction cannot go below zero: "ab" in
            // a column of 6 gets 4 + 2 spaces.
            if (c + 1 < r.size()) line += std::string(widths[c] - DisplayWidth(r[c]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace modcfgctl
