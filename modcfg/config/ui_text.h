// The interface language of modcfg and its one way to pick a text: every
// text that differs by language is a TextPair (UTF-8), and UiText gives the
// half of the current language. Chinese only when the system's default
// language is Chinese (PRC); English for every other language. The language
// is chosen once during the main dialog's initialisation, before any worker
// thread exists, and only read afterwards.
//
// Platform-free core.
#pragma once

namespace modcfg {

enum class UiLanguage { Chinese, English };

struct TextPair {
    const char* chinese;
    const char* english;
    const char* In(bool chinese_) const { return chinese_ ? chinese : english; }
    const char* In(UiLanguage language) const { return In(language == UiLanguage::Chinese); }
};

UiLanguage CurrentUiLanguage();
void SetUiLanguage(UiLanguage language);
inline bool UiChinese() { return CurrentUiLanguage() == UiLanguage::Chinese; }

// The text of the current language.
inline const char* UiText(const TextPair& text) { return text.In(CurrentUiLanguage()); }

}  // namespace modcfg
