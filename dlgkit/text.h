// Control texts for the framework's dialogs: every control is read and
// written through the Unicode (W) API. Record text fields and adapter
// descriptions are bytes of the system's ANSI code page (CP_ACP); the *Ansi
// forms convert them through the shared code-page conversion
// (platform/codepage_win.h), which AnsiToWide, WideToAnsi and AnsiByteCount
// only forward to.
#pragma once
#include <windows.h>

#include <string>

namespace dlgkit {

// The ANSI code page's conversions (platform::BytesToWide, WideToBytes).
std::wstring AnsiToWide(const std::string& bytes);
std::string WideToAnsi(const std::wstring& text);

// Number of ANSI bytes that the wide characters [text, text + count) take.
size_t AnsiByteCount(const wchar_t* text, size_t count);

// Window's thread: the control's whole text, and setting it.
std::wstring GetText(HWND wnd);
void SetText(HWND wnd, const std::wstring& text);
std::string GetTextAnsi(HWND wnd);
void SetTextAnsi(HWND wnd, const std::string& bytes);

}  // namespace dlgkit
