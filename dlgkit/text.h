// Control texts for the framework's dialogs: every control is read and
// written through the Unicode (W) API. Record text fields and adapter
// descriptions are bytes of the system's ANSI code page (CP_ACP); the *Ansi
// forms read and write such bytes as a control's text through the shared
// code-page conversion (platform/codepage_win.h).
#pragma once
#include <windows.h>

#include <string>

namespace dlgkit {

// Window's thread: the control's whole text, and setting it.
std::wstring GetText(HWND wnd);
void SetText(HWND wnd, const std::wstring& text);
std::string GetTextAnsi(HWND wnd);
void SetTextAnsi(HWND wnd, const std::string& bytes);

}  // namespace dlgkit
