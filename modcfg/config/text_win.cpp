// Text helpers of the configuration glue (see text_win.h).
#include "modcfg/config/text_win.h"

#include <windows.h>

namespace modcfg {

std::wstring Wide(const char* utf8) {
    if (!utf8 || !*utf8) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<size_t>(n - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
    return out;
}

bool AnsiLeadByte(std::uint8_t b) { return IsDBCSLeadByte(b) != FALSE; }

}  // namespace modcfg
