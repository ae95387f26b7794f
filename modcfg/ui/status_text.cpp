// Status line text (see status_text.h).
#include "modcfg/ui/status_text.h"

size_t FitAnsiBytes(const std::wstring& text, size_t limit, const AnsiLengthFn& bytesOf) {
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t units = 1;
        if (sizeof(wchar_t) == 2 && i + 1 < text.size()) {
            const unsigned hi = static_cast<unsigned>(text[i]) & 0xFFFFu;
            const unsigned lo = static_cast<unsigned>(text[i + 1]) & 0xFFFFu;
            if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) units = 2;
        }
        const size_t bytes = bytesOf(text.data() + i, units);
        if (used + bytes > limit) break;
        used += bytes;
        i += units;
    }
    return i;
}

std::wstring BuildStatusText(const std::wstring& prefix, const std::wstring& message, const AnsiLengthFn& bytesOf) {
    std::wstring text = prefix;
    text += message;
    text.resize(FitAnsiBytes(text, kStatusByteLimit, bytesOf));
    return text;
}
