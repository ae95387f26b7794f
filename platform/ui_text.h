// The interface language and the one way to pick a text by it. Every text
// that differs by language is a TextPair (UTF-8), and UiText gives the half
// of the current language. The language is one process-wide choice, made
// once at start from the system's default language (LanguageForLangId:
// Chinese only for Chinese (PRC), English for every other language, other
// Chinese ones included) before any worker thread exists, and only read
// afterwards. The Win32 side (ui_text_win.h) reads the system's language and
// gives the texts as UTF-16 for the controls.
//
// Platform-free core.
#pragma once
#include <cstdint>

namespace platform {

enum class UiLanguage { Chinese, English };

struct TextPair {
    const char* chinese;
    const char* english;
    const char* In(bool chinese_) const { return chinese_ ? chinese : english; }
    const char* In(UiLanguage language) const { return In(language == UiLanguage::Chinese); }
};

// The language for a system default language identifier: Chinese for 0x0804
// only.
UiLanguage LanguageForLangId(std::uint16_t langId);

// The process-wide choice; Chinese until it is set.
UiLanguage CurrentUiLanguage();
void SetUiLanguage(UiLanguage language);
inline bool UiChinese() { return CurrentUiLanguage() == UiLanguage::Chinese; }

// The text of the current language.
inline const char* UiText(const TextPair& text) { return text.In(CurrentUiLanguage()); }

}  // namespace platform
