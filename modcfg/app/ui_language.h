// The interface language of modcfg: Chinese only when the system's default
// language is Chinese (PRC), 0x0804; English for every other language,
// other Chinese ones included. Chosen once during the main dialog's
// initialisation, before any worker thread exists, and only read afterwards.
#pragma once
#include <cstdint>

enum class UiLanguage { Chinese, English };

// The language for a system default language identifier.
UiLanguage LanguageForLangId(uint16_t langId);

UiLanguage CurrentUiLanguage();
void SetUiLanguage(UiLanguage language);
inline bool UiChinese() { return CurrentUiLanguage() == UiLanguage::Chinese; }

// The text of the current language out of a Chinese/English pair.
inline const wchar_t* UiText(const wchar_t* chinese, const wchar_t* english) {
    return UiChinese() ? chinese : english;
}
