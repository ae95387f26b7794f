// The process-wide interface language (see ui_language.h).
#include "modcfg/app/ui_language.h"

namespace {
// Written once on the UI thread before any worker starts; Chinese until then.
UiLanguage g_language = UiLanguage::Chinese;
}  // namespace

UiLanguage LanguageForLangId(uint16_t langId) {
    return langId == 0x0804 ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage CurrentUiLanguage() { return g_language; }

void SetUiLanguage(UiLanguage language) { g_language = language; }
