// Text measure of modcfg's glue (see text_win.h), on the platform's one
// code-page conversion.
#include "modcfg/ui/text_win.h"

#include <string_view>

#include "platform/codepage_win.h"

namespace modcfg {

std::size_t AnsiByteLength(const wchar_t* text, std::size_t count) {
    if (count == 0) return 0;
    const std::size_t n = platform::WideToBytes(std::wstring_view(text, count)).size();
    return n > 0 ? n : count;
}

}  // namespace modcfg
