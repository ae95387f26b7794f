// Conversions between code-page bytes and UTF-16, and measured lead bytes
// (see codepage_win.h).
#include "platform/codepage_win.h"

namespace platform {

std::wstring BytesToWide(std::string_view text, UINT codePage) {
    const char* bytes = text.data();
    const size_t length = text.size();
    if (length == 0) return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    const int got = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), &out[0], n);
    out.resize(static_cast<size_t>(got > 0 ? got : 0));
    return out;
}

std::string WideToBytes(std::wstring_view view, UINT codePage) {
    const wchar_t* text = view.data();
    const size_t length = view.size();
    if (length == 0) return std::string();
    const int n = WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    const int got = WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(got > 0 ? got : 0));
    return out;
}

size_t WidePrefixWithinBytes(std::wstring_view text, size_t maxBytes, UINT codePage) {
    // The bytes of a beginning grow with its length: the longest that fits
    // is found by halving.
    size_t lo = 0, hi = text.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (WideToBytes(text.substr(0, mid), codePage).size() <= maxBytes)
            lo = mid;
        else
            hi = mid - 1;
    }
    const auto unit = [&](size_t i) { return static_cast<unsigned>(text[i]) & 0xFFFFu; };
    if (lo > 0 && lo < text.size() && unit(lo - 1) >= 0xD800 && unit(lo - 1) <= 0xDBFF && unit(lo) >= 0xDC00 &&
        unit(lo) <= 0xDFFF)
        --lo;  // not half a pair
    return lo;
}

size_t AcpBytesPerUnit() {
    static const size_t measured = [] {
        CPINFO info{};
        if (GetACP() == CP_UTF8) return size_t{3};
        return GetCPInfo(CP_ACP, &info) ? static_cast<size_t>(info.MaxCharSize) : size_t{1};
    }();
    return measured;
}

LeadBytes LeadBytesOf(UINT codePage) {
    LeadBytes t;
    CPINFO info{};
    // A single-byte code page (and UTF-8, whose MaxCharSize is 4 but which
    // has no lead bytes in this sense) gives an empty table.
    if (codePage == CP_UTF8 || !GetCPInfo(codePage, &info) || info.MaxCharSize < 2) return t;
    for (int b = 0; b < 256; ++b)
        t.Set(static_cast<unsigned char>(b), IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != 0);
    return t;
}

const LeadBytes& AcpLeadBytes() {
    static const LeadBytes acp = LeadBytesOf(GetACP());
    return acp;
}

}  // namespace platform
