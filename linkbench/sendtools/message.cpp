// The bytes of a message and their texts (see message.h).
#include "linkbench/sendtools/message.h"

#include "linkbench/panes/hexconv.h"

namespace sendtools {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHexTokens(std::string_view text, std::string* bytes) {
    std::string out;
    size_t p = 0;
    while (p < text.size()) {
        if (text[p] == ' ') {
            ++p;
            continue;
        }
        size_t end = p;
        while (end < text.size() && text[end] != ' ') ++end;
        const size_t length = end - p;
        if (length > 2) return false;
        int value = 0;
        for (size_t i = p; i < end; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out.push_back(static_cast<char>(value));
        p = end;
    }
    *bytes = std::move(out);
    return true;
}

std::string FormatHexTokens(std::string_view bytes) {
    std::string out = panes::FormatHexBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!out.empty()) out.pop_back();  // the space after the last group
    return out;
}

std::string BuildMessage(std::string_view data, bool newLine, Checksum checksum) {
    if (data.empty()) return std::string();
    std::string out;
    out.reserve(2 + data.size() + ChecksumSize(checksum));
    if (newLine) out += "\r\n";
    out.append(data.data(), data.size());
    out += ChecksumBytes(checksum, data);
    return out;
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

bool UnescapeText(std::string_view escaped, std::string* text) {
    std::string out;
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i == escaped.size()) return false;
        switch (escaped[i]) {
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    *text = std::move(out);
    return true;
}

std::string PayloadDisplay(const Payload& payload) {
    return payload.hex ? FormatHexTokens(payload.value) : EscapeText(payload.value);
}

}  // namespace sendtools
