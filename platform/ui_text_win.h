// The interface language on Win32: the choice from the system's default
// language, the text of the current language as UTF-16 for the Unicode
// controls, and the English texts of a dialog made from a template (see
// ui_text.h).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui_text.h"

namespace platform {

// Sets the process-wide language from the system's default language
// (GetSystemDefaultLangID). Call once on the UI thread, before any worker
// starts.
void ChooseUiLanguage();

// The text of the current language, as UTF-16.
std::wstring UiWide(const TextPair& text);

// In English, gives the dialog `dialog`, made from the template that `texts`
// describes, the English caption, control captions and menu entries (the
// menu bar is drawn again). In Chinese it changes nothing: the template's
// texts are the Chinese ones. A label without an identifier of its own
// (kUnnamedControl) is found by its template text. Window's thread.
void ApplyDialogTexts(HWND dialog, const DialogTexts& texts);

// Whether a dialog's child is one of its template's unnamed controls
// (kUnnamedControl).
bool IsUnnamedControl(HWND control);

// The child of `dialog` that `entry` names: by identifier, or for an unnamed
// label the first such child not in `taken` whose text is `text` (UTF-8).
// Null when none.
HWND FindTextControl(HWND dialog, const ControlText& entry, const char* text, const std::vector<HWND>& taken = {});

}  // namespace platform
