// The process-wide interface language and the dialog text tables (see
// ui_text.h).
#include "platform/ui_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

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

std::string UiFormat(TextPair text, ...) {
    const char* format = UiText(text);
    if (!format) return {};
    va_list args;
    va_start(args, text);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, again);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

const DialogTexts* FindDialogTexts(const DialogTexts* tables, size_t count, int dialog) {
    for (size_t i = 0; i < count; ++i)
        if (tables[i].dialog == dialog) return &tables[i];
    return nullptr;
}

}  // namespace platform
