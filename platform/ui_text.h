// The interface language and the one way to pick a text by it. Every text
// that differs by language is a TextPair (UTF-8), and UiText gives the half
// of the current language. The language is one process-wide choice, made
// once at start from the system's default language (LanguageForLangId:
// Chinese only for Chinese (PRC), English for every other language, other
// Chinese ones included) before any worker thread exists, and only read
// afterwards. The Win32 side (ui_text_win.h) reads the system's language and
// gives the texts as UTF-16 for the controls.
//
// A program that keeps the texts of its dialog templates in a table
// describes each template with a DialogTexts: its caption, the captions of
// its controls and the entries of its menu, each as a TextPair whose Chinese
// half is the template's own text. The Win32 side puts the English halves
// into a dialog made from the template.
//
// Platform-free core.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class UiLanguage { Chinese, English };

struct TextPair {
    const char* chinese;
    const char* english;
    constexpr const char* In(bool chinese_) const { return chinese_ ? chinese : english; }
    constexpr const char* In(UiLanguage language) const { return In(language == UiLanguage::Chinese); }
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

// A printf-style text of the current language with its arguments (UTF-8).
// Both halves of a pair that is formatted take the same arguments.
std::string UiFormat(TextPair text, ...);

// ---- the texts of a dialog template

// The identifier of the template's labels that have none of their own. Such
// a label is told apart by its template text, the Chinese half.
constexpr int kUnnamedControl = -1;

// A control's caption.
struct ControlText {
    int id;
    TextPair text;
};

// A menu entry: a command's entry (command not 0), or the title of the
// drop-down menu at `position` of the menu bar (command 0).
struct MenuText {
    int position;
    int command;
    TextPair text;
};

struct DialogTexts {
    int dialog;  // template identifier
    TextPair caption;
    const ControlText* controls;
    size_t controlCount;
    const MenuText* menu;  // the template's menu, or none
    size_t menuCount;
};

template <size_t N>
constexpr DialogTexts MakeDialogTexts(int dialog, TextPair caption, const ControlText (&controls)[N]) {
    return {dialog, caption, controls, N, nullptr, 0};
}
template <size_t N, size_t M>
constexpr DialogTexts MakeDialogTexts(int dialog, TextPair caption, const ControlText (&controls)[N],
                                      const MenuText (&menu)[M]) {
    return {dialog, caption, controls, N, menu, M};
}

// The entry of `dialog` among `count` tables, or null.
const DialogTexts* FindDialogTexts(const DialogTexts* tables, size_t count, int dialog);

}  // namespace platform
