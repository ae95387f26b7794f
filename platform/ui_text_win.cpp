// The interface language on Win32 (see ui_text_win.h).
#include "platform/ui_text_win.h"

#include <algorithm>
#include <vector>

#include "platform/codepage_win.h"

namespace platform {

namespace {

std::wstring WindowText(HWND w) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, &text[0], static_cast<int>(text.size()))));
    return text;
}

void SetMenuText(HMENU menu, UINT item, bool byPosition, const std::wstring& text) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    std::vector<wchar_t> buf(text.begin(), text.end());
    buf.push_back(L'\0');
    info.dwTypeData = buf.data();
    SetMenuItemInfoW(menu, item, byPosition ? TRUE : FALSE, &info);
}

}  // namespace

bool IsUnnamedControl(HWND control) {
    // A template gives such a control the identifier -1: 0xFFFF in a plain
    // template, 0xFFFFFFFF in an extended one.
    const UINT id = static_cast<UINT>(GetDlgCtrlID(control));
    return id == 0xFFFFu || id == 0xFFFFFFFFu;
}

void ChooseUiLanguage() { SetUiLanguage(LanguageForLangId(GetSystemDefaultLangID())); }

std::wstring UiWide(const TextPair& text) {
    const char* utf8 = UiText(text);
    return utf8 ? BytesToWide(utf8, CP_UTF8) : std::wstring();
}

HWND FindTextControl(HWND dialog, const ControlText& entry, const char* text, const std::vector<HWND>& taken) {
    if (entry.id != kUnnamedControl) return GetDlgItem(dialog, entry.id);
    const std::wstring wanted = text ? BytesToWide(text, CP_UTF8) : std::wstring();
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsUnnamedControl(c) || WindowText(c) != wanted) continue;
        if (std::find(taken.begin(), taken.end(), c) == taken.end()) return c;
    }
    return nullptr;
}

void ApplyDialogTexts(HWND dialog, const DialogTexts& texts) {
    if (UiChinese() || !dialog) return;
    if (texts.caption.english) SetWindowTextW(dialog, UiWide(texts.caption).c_str());
    // Unnamed labels are found by their Chinese texts first, so that an
    // English text that equals another label's Chinese one cannot mislead.
    std::vector<HWND> targets;
    for (size_t i = 0; i < texts.controlCount; ++i)
        targets.push_back(FindTextControl(dialog, texts.controls[i], texts.controls[i].text.chinese, targets));
    for (size_t i = 0; i < texts.controlCount; ++i)
        if (targets[i]) SetWindowTextW(targets[i], UiWide(texts.controls[i].text).c_str());
    HMENU menu = texts.menuCount ? GetMenu(dialog) : nullptr;
    if (!menu) return;
    for (size_t i = 0; i < texts.menuCount; ++i) {
        const MenuText& m = texts.menu[i];
        if (m.command)
            SetMenuText(menu, static_cast<UINT>(m.command), false, UiWide(m.text));
        else
            SetMenuText(menu, static_cast<UINT>(m.position), true, UiWide(m.text));
    }
    DrawMenuBar(dialog);
}

}  // namespace platform
