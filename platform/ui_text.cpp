// The process-wide interface language (see ui_text.h).
#include "platform/ui_text.h"

namespace platform {

namespace {
// Written once on the UI thread before any worker starts; Chinese until then.
UiLanguage g_language = UiLanguage::Chinese;
}  // namespace

UiLanguage LanguageForLangId(std::uint16_t langId) {
    return langId == 0x0804 ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage CurrentUiLanguage() { return g_language; }

void SetUiLanguage(UiLanguage language) { g_language = language; }

}  // namespace platform
