// Text helpers of modcfg's glue (see text_win.h), on the platform's one
// code-page conversion.
#include "modcfg/config/text_win.h"

#include <windows.h>

#include "platform/codepage_win.h"

namespace modcfg {

std::wstring Wide(const char* utf8) { return utf8 ? platform::BytesToWide(utf8, CP_UTF8) : std::wstring(); }

}  // namespace modcfg
