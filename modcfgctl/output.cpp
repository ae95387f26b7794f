// Escaped lines, code-page texts and tables (see output.h).
#include "modcfgctl/output.h"

#include <cstdio>

namespace modcfgctl {

namespace {

void AppendHexByte(std::string& out, unsigned char b) {
    char e[8];
    std::snprintf(e, sizeof e, "\\x%02X", b);
    out += e;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The longest code-page character is four bytes (UTF-8, GB 18030).
constexpr std::size_t kLongestCharacter = 4;

}  // namespace

std::size_t NextUtf8(std::string_view s, std::size_t at, char32_t* codePoint) {
    const auto b = static_cast<unsigned char>(s[at]);
    std::size_t n = 0;
    char32_t cp = 0, least = 0;
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[at + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *codePoint = cp;
    return n;
}

std::string Escaped(std::string_view s, EscapeForm form) {
    const bool json = form == EscapeForm::Json;
    std::string out;
    out.reserve(s.size());
    auto codePoint = [&](char32_t cp) {
        char e[8];
        std::snprintf(e, sizeof e, "\\u%04X", static_cast<unsigned>(cp));
        out += e;
    };
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = NextUtf8(s, i, &cp);
        if (n == 0) {
            if (json)
                out += "\xEF\xBF\xBD";  // U+FFFD
            else
                AppendHexByte(out, static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        switch (cp) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"':
            if (json)
                out += "\\\"";
            else
                out.push_back('"');
            break;
        default:
            if (cp < 0x20 || cp == 0x7F) {
                if (json)
                    codePoint(cp);
                else
                    AppendHexByte(out, static_cast<unsigned char>(cp));
            } else if ((!json && cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
                codePoint(cp);
            } else {
                out.append(s.substr(i, n));
            }
        }
        i += n;
    }
    return out;
}

std::string EscapeLine(std::string_view s) { return Escaped(s, EscapeForm::Line); }

bool UnescapeLine(std::string_view s, std::string* text) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out.push_back(s[i]);
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case '\\': out.push_back('\\'); break;
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 'x': {
            if (i + 2 >= s.size()) return false;
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi << 4 | lo));
            i += 2;
            break;
        }
        case 'u': {
            if (i + 4 >= s.size()) return false;
            char32_t cp = 0;
            for (std::size_t k = 1; k <= 4; ++k) {
                const int v = HexValue(s[i + k]);
                if (v < 0) return false;
                cp = cp << 4 | static_cast<char32_t>(v);
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) return false;
            AppendUtf8(out, cp);
            i += 4;
            break;
        }
        default: return false;
        }
    }
    *text = std::move(out);
    return true;
}

std::string LineText(const TextCodec& codec, std::string_view bytes) {
    std::string utf8;
    if (codec.Decode(bytes, &utf8)) return EscapeLine(utf8);
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = 1;
        for (; n <= kLongestCharacter && i + n <= bytes.size(); ++n)
            if (codec.Decode(bytes.substr(i, n), &utf8)) break;
        if (n <= kLongestCharacter && i + n <= bytes.size()) {
            out += EscapeLine(utf8);
            i += n;
        } else {
            AppendHexByte(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    return out;
}

std::string HexDigits(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::size_t DisplayWidth(std::string_view s) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t n = NextUtf8(s, i, &cp);
        if (n == 0) n = 1, cp = 0xFFFD;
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
