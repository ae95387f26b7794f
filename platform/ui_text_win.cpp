// The interface language on Win32 (see ui_text_win.h).
#include "platform/ui_text_win.h"

#include <windows.h>

#include "platform/codepage_win.h"

namespace platform {

void ChooseUiLanguage() { SetUiLanguage(LanguageForLangId(GetSystemDefaultLangID())); }

std::wstring UiWide(const TextPair& text) {
    const char* utf8 = UiText(text);
    return utf8 ? BytesToWide(utf8, CP_UTF8) : std::wstring();
}

}  // namespace platform
