// The interface language on Win32: the choice from the system's default
// language, and the text of the current language as UTF-16 for the Unicode
// controls (see ui_text.h).
#pragma once
#include <string>

#include "platform/ui_text.h"

namespace platform {

// Sets the process-wide language from the system's default language
// (GetSystemDefaultLangID). Call once on the UI thread, before any worker
// starts.
void ChooseUiLanguage();

// The text of the current language, as UTF-16.
std::wstring UiWide(const TextPair& text);

}  // namespace platform
