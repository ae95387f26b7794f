// Text helpers of modcfg's glue (see text_win.h), on the platform's one
// code-page conversion.
#include "modcfg/config/text_win.h"

#include <windows.h>

#include "platform/codepage_win.h"

namespace modcfg {

std::wstring Wide(const char* utf8) { return utf8 ? platform::BytesToWide(utf8, CP_UTF8) : std::wstring(); }

std::size_t AnsiByteLength(const wchar_t* text, std::size_t count) {
    if (count == 0) return 0;
    const std::size_t n = platform::WideToBytes(std::wstring_view(text, count)).size();
    return n > 0 ? n : count;
}

}  // namespace modcfg
